// The phone's back gesture stays in the game: it closes what Escape closes (a
// dialog, the item close-up, a close-up), and in a room view with nothing open
// it opens the home dialog, as ホーム does, so that a game is never left by
// accident. On the title it leaves. The page keeps one guard entry in the
// session history above its own; back pops it (popstate), the game handles
// the gesture and the guard goes back, unless the game is being left.
/* global Module */
'use strict';

(function () {
  let guarded = false;
  // Pushed at a touch, click or key: browsers skip, on back, entries that a
  // page added before the player did anything on it.
  function guard() {
    if (guarded || !Module.calledRun) return;
    guarded = true;
    history.pushState({ vornick: 'guard' }, '');
  }
  for (const name of ['touchend', 'mouseup', 'keyup']) window.addEventListener(name, guard, true);

  window.addEventListener('popstate', function () {
    if (!guarded) return;
    guarded = false;
    if (!Module.calledRun || Module._vk_back() === 1) {
      history.back();
      return;
    }
    Module.vkPage.wake();
    guard();
  });
})();
