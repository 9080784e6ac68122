// One game per site at a time, as the desktop runs one copy: the tab that
// holds the site's lock (Web Locks) plays and saves. Another tab says that the
// game is open elsewhere and offers to play here; taking over asks the playing
// tab (over a BroadcastChannel) to stop writing and finish what is under way,
// then takes the lock, reads the save afresh and starts. A tab that does not
// answer in time (frozen in the background) has its lock taken all the same.
// The site is the page's own folder: two copies of the game on one origin
// keep separate saves, locks and caches. Browsers without Web Locks play
// without this guard.
'use strict';

// The build joins this file, back.js and page.js into one script, in that
// order: the page adds to the same Module.
var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  const scope = location.pathname.replace(/[^/]*$/, '');
  const NAME = 'vornick:' + scope;
  // How long a tab being taken over has to stop before its lock is taken.
  const LET_GO_MS = 3000;
  const channel = 'BroadcastChannel' in window ? new BroadcastChannel(NAME) : null;
  // The save's database (named as the lock) is opened at once, while this
  // tab waits for its turn, so that reading it then is one step. Opening
  // reads and writes nothing; a database not made yet is left for the
  // game to make, with its store.
  const saveDb = !window.indexedDB ? null : new Promise(function (resolve) {
    let r;
    try {
      r = indexedDB.open(NAME);
    } catch (e) {
      return resolve(null);
    }
    r.onupgradeneeded = function () { r.transaction.abort(); };
    r.onsuccess = function () { resolve(r.result); };
    r.onerror = function (e) {
      e.preventDefault();
      resolve(null);
    };
  });

  // ---- The notice over the page ----

  let panel = null;
  function show(text, button, action) {
    if (!panel) {
      panel = document.createElement('div');
      panel.id = 'tabs';
      panel.setAttribute('role', 'alertdialog');
      panel.style.cssText = 'position:fixed;inset:0;z-index:10;display:flex;flex-direction:column;align-items:center;' +
        'justify-content:center;gap:1.5em;padding:2em;box-sizing:border-box;text-align:center;' +
        'background:rgba(27,23,18,0.94);color:#eee;font-size:1.05em;line-height:1.6';
      document.body.appendChild(panel);
    }
    panel.textContent = '';
    const p = document.createElement('p');
    p.style.margin = '0';
    p.textContent = text;
    panel.appendChild(p);
    if (button) {
      const b = document.createElement('button');
      b.textContent = button;
      b.style.cssText = 'font:inherit;padding:0.6em 1.6em;border:0;border-radius:0.4em;background:#c9a96e;color:#1b1712';
      b.addEventListener('click', action);
      panel.appendChild(b);
    }
    panel.hidden = false;
  }
  function hide() {
    if (panel) panel.hidden = true;
  }

  // ---- Holding the lock ----
  //
  // Taking over: the new tab asks; the playing tab stops writing, lets the
  // transactions under way end and answers "stopped"; the new tab then takes
  // the lock (a steal, so that no other waiting tab is served first). A tab
  // that does not answer in time has its lock taken all the same.

  let holding = false;
  let stopped = null;
  let onStopped = null; // set while this tab is taking the game over

  // This tab no longer plays: nothing more is written, what is under way
  // ends first, then `then` runs.
  function stop(then) {
    holding = false;
    stopped = 'another tab took the game over';
    show('このゲームは別のタブで開かれました。このタブでは進行状況を保存しません。', 'このタブで遊ぶ',
         function () { location.reload(); });
    const vk = Module.vk;
    (vk && vk.stopSaving ? vk.stopSaving(stopped) : Promise.resolve()).then(then);
  }

  if (channel) {
    channel.onmessage = function (e) {
      const type = e.data && e.data.type;
      if (type === 'take-over' && holding) stop(function () { channel.postMessage({ type: 'stopped' }); });
      else if (type === 'stopped' && onStopped) onStopped();
    };
  }

  // The lock taken from this tab (AbortError) while it still played.
  function lost(e) {
    if (e && e.name === 'AbortError' && holding) stop(function () {});
  }

  // Resolves when this tab may play.
  const turn = new Promise(function (resolve) {
    if (!navigator.locks) {
      console.warn('vornick: no Web Locks: two tabs of the game are not kept apart');
      resolve();
      return;
    }
    let mine = false;
    // Held until the page goes, or until the lock is taken from it.
    function granted(lock) {
      if (!lock || mine) return undefined;
      mine = true;
      holding = true;
      performance.mark('vornick-tab-granted');
      onStopped = null;
      hide();
      resolve();
      return new Promise(function () {});
    }
    navigator.locks.request(NAME, { ifAvailable: true }, function (lock) {
      if (lock) return granted(lock);
      // Another tab plays. When it closes, this one does; or the player
      // takes the game over here.
      const waiting = new AbortController();
      navigator.locks.request(NAME, { signal: waiting.signal }, granted).catch(lost);
      show('このゲームは別のタブで開かれています。', 'このタブで遊ぶ', function () {
        show('もう一方のタブを止めています……');
        const take = function () {
          clearTimeout(late);
          onStopped = null;
          if (mine) return;
          waiting.abort();
          navigator.locks.request(NAME, { steal: true }, granted).catch(lost);
        };
        const late = setTimeout(take, LET_GO_MS);
        onStopped = take;
        if (channel) channel.postMessage({ type: 'take-over' });
      });
      return undefined;
    }).catch(lost);
  });

  // The save is read once this tab may play, before the game starts: asked
  // for as soon as the game's code has run (preInit), so that it is read
  // while the code compiles and the package unpacks, not after.
  Module.preInit = Module.preInit || [];
  Module.preInit.push(function () {
    Module.addRunDependency('vornick-save');
    performance.mark('vornick-code-run');
    turn.then(function () { return Module.vk.openSave(scope, saveDb); }).then(function () {
      performance.mark('vornick-save-read');
      if (stopped) Module.vk.stopSaving(stopped);
      Module.removeRunDependency('vornick-save');
    });
  });
})();
