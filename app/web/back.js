// The phone's back gesture stays in the game: it closes what Escape closes (a
// dialog, the item close-up, a close-up), and in a room view with nothing open
// it opens the home dialog, as ホーム does, so that a game is never left by
// accident. On the title it leaves.
//
// The page keeps one guard entry in the session history above its own. Back
// lands on the page's entry (popstate); the game handles the gesture and the
// page steps forward onto the guard again, or back once more to leave. The
// guard is pushed once, at a touch, click or key: browsers skip, on back,
// the entries a page adds without the player's doing, so it is never pushed
// again from popstate.
/* global Module */
'use strict';

(function () {
  const isGuard = (state) => Boolean(state && state.vornick === 'guard');
  // A reload on the guard keeps it.
  let guarded = isGuard(history.state);
  function guard() {
    if (guarded || !Module.calledRun) return;
    guarded = true;
    history.pushState({ vornick: 'guard' }, '');
  }
  for (const name of ['touchend', 'mouseup', 'keyup']) window.addEventListener(name, guard, true);

  window.addEventListener('popstate', function (e) {
    // Back on the guard, after a gesture the game handled.
    if (isGuard(e.state) || !guarded) return;
    if (!Module.calledRun || Module._vk_back() === 1) {
      guarded = false;
      history.back();
      return;
    }
    Module.vkPage.wake();
    history.forward();
  });
})();
