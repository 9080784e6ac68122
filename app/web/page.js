// The page around the browser game: loads the package (with a progress bar
// when it takes more than a moment), the bundled font and the pictures,
// starts the game, runs its loop only while something is due, passes touches,
// clicks and keys in, keeps the canvas at the screen's device pixels inside
// the safe area, and installs the service worker that keeps the game offline.
/* global Module */
'use strict';

// The tab guard and the back gesture (tabs.js, back.js, joined before this
// file into one script by the build) hook the game's start on the same
// Module.
var Module = (function (module) {
  const FONT_FAMILY = 'VornickJP';
  const params = new URLSearchParams(window.location.search);
  const canvas = document.getElementById('game');
  const loading = document.getElementById('loading');
  const errorBox = document.getElementById('error');
  const noticeBox = document.getElementById('notice');
  const safeArea = document.getElementById('safe-area');

  let failed = false;
  let started = false;
  // How many of the first frame's rasters were kept from the last visit and
  // how many made (for the tests).
  let firstRasters = null;
  let resolveFirstFrame;
  const firstFrame = new Promise(function (resolve) { resolveFirstFrame = resolve; });

  // A return visit: the service worker serves the game's kept files.
  const returning = 'serviceWorker' in navigator && !!navigator.serviceWorker.controller;
  // The game's name and a loading line are real page text from the start,
  // until the first frame (the canvas alone paints nothing a browser counts
  // as content), with a bar once loading takes longer than a moment. A
  // return visit usually starts within that moment: its text waits for it
  // too, rather than flashing up (and costing the start its layout).
  if (returning) loading.hidden = true;
  const showLoading = setTimeout(function () {
    if (started || failed) return;
    loading.hidden = false;
    loading.querySelector('.bar').hidden = false;
  }, 300);

  const font = new FontFace(FONT_FAMILY, 'url(fonts/vornick-jp.woff2)');
  document.fonts.add(font);
  const fontReady = font.load();

  function fatal(what, detail) {
    if (failed) return;
    failed = true;
    clearTimeout(showLoading);
    loading.hidden = true;
    canvas.hidden = true;
    // What failed, in Japanese for the player; the detail below it is for a developer.
    const messages = {
      scene: 'ゲームのデータが壊れています。',
      sound: '効果音のデータが壊れています。',
      pictures: '画像を読み込めませんでした。',
      font: 'フォントを読み込めませんでした。',
      network: 'ゲームのデータを読み込めませんでした。通信環境を確認して、もう一度開いてください。',
      start: 'ゲームのプログラムを動かせませんでした。ページを開き直してください。'
    };
    errorBox.querySelector('.what').textContent =
      messages[what] || 'ゲームの準備の途中で止まりました（' + what + '）。ページを開き直してください。';
    errorBox.querySelector('.detail').textContent = String(detail || '');
    errorBox.hidden = false;
    console.error('vornick: ' + what + ': ' + detail);
  }

  let noticeTimer = null;
  function notice(text) {
    noticeBox.textContent = text;
    noticeBox.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(function () { noticeBox.hidden = true; }, 6000);
  }

  // ---- The loop: an animation frame while something moves, a timer while
  // something waits, nothing at all while the screen is still. ----

  let framePending = false;
  let timer = null;
  function wake() {
    if (!started) return;
    if (timer !== null) {
      clearTimeout(timer);
      timer = null;
    }
    if (!framePending) {
      framePending = true;
      requestAnimationFrame(run);
    }
  }
  // How long each step of the game took (ms), for the benchmark.
  const tickTimes = [];
  // The first animation frames after the first frame have the browser make
  // the canvas's buffers for the compositor (Chromium keeps three in turn),
  // each costing a slow phone about 35 ms: made first, one per animation
  // frame (the first frame's own, then two more), so that no frame adds the
  // game's step and drawing to one. The game's step after them covers the
  // time they took.
  let priming = 3;
  function run() {
    framePending = false;
    if (priming > 0) {
      if (--priming < 2) Module.vk.primeCanvas();
      framePending = true;
      requestAnimationFrame(run);
      return;
    }
    const t0 = performance.now();
    const next = Module._vk_tick();
    tickTimes.push(performance.now() - t0);
    if (tickTimes.length > 1000) tickTimes.shift();
    if (next === 0) wake();
    else if (next > 0) timer = setTimeout(function () { timer = null; wake(); }, next);
    if (next !== 0) tell();
  }

  // Once the screen has settled, a screen reader is told where the player
  // is and what the screen says, when that changed.
  const live = document.getElementById('live');
  function tell() {
    const text = Module.ccall('vk_describe', 'string', [], []);
    if (live.textContent !== text) live.textContent = text;
  }

  // ---- Size: device pixels of the whole screen, and the safe area. ----

  function layout() {
    if (!started) return;
    resize();
    wake();
  }
  function resize() {
    const dpr = window.devicePixelRatio || 1;
    const rect = canvas.getBoundingClientRect();
    const w = Math.max(1, Math.round(rect.width * dpr));
    const h = Math.max(1, Math.round(rect.height * dpr));
    const s = getComputedStyle(safeArea);
    const inset = function (v) { return Math.round((parseFloat(v) || 0) * dpr); };
    Module._vk_resize(w, h, inset(s.paddingTop), inset(s.paddingRight), inset(s.paddingBottom), inset(s.paddingLeft));
  }

  // ---- Input: one finger (the first) or the mouse's main button. ----

  function toCanvas(clientX, clientY) {
    const rect = canvas.getBoundingClientRect();
    return [(clientX - rect.left) * canvas.width / rect.width, (clientY - rect.top) * canvas.height / rect.height];
  }
  const PRESS = 0, RELEASE = 1, CANCEL = 2;
  function pointer(kind, clientX, clientY) {
    const p = toCanvas(clientX, clientY);
    Module._vk_pointer(kind, p[0], p[1]);
    wake();
  }
  function unlockSound() { Module.vk.unlockAudio(); }
  // At a touch's start the sound is unlocked in a task of its own: making
  // the audio context is a long piece of work on a slow phone, and the
  // press should reach the game without waiting for it. The touch's end
  // unlocks at once (where iOS allows it), if this has not run yet.
  let unlockQueued = false;
  function unlockSoundSoon() {
    if (unlockQueued) return;
    unlockQueued = true;
    setTimeout(function () {
      unlockQueued = false;
      unlockSound();
    }, 0);
  }

  let finger = null;
  function findTouch(list) {
    for (let i = 0; i < list.length; ++i) if (list[i].identifier === finger) return list[i];
    return null;
  }
  function attachInput() {
    // Consuming touchstart keeps the browser from scrolling, zooming and
    // sending the emulated mouse click that would tap a second time.
    canvas.addEventListener('touchstart', function (e) {
      e.preventDefault();
      unlockSoundSoon();
      if (finger !== null) return;
      const t = e.changedTouches[0];
      finger = t.identifier;
      pointer(PRESS, t.clientX, t.clientY);
    }, { passive: false });
    canvas.addEventListener('touchmove', function (e) { e.preventDefault(); }, { passive: false });
    canvas.addEventListener('touchend', function (e) {
      e.preventDefault();
      unlockSound();
      const t = findTouch(e.changedTouches);
      if (!t) return;
      finger = null;
      pointer(RELEASE, t.clientX, t.clientY);
    }, { passive: false });
    canvas.addEventListener('touchcancel', function (e) {
      if (!findTouch(e.changedTouches)) return;
      finger = null;
      pointer(CANCEL, 0, 0);
    });
    let mouseDown = false;
    canvas.addEventListener('mousedown', function (e) {
      if (e.button !== 0) return;
      mouseDown = true;
      unlockSound();
      pointer(PRESS, e.clientX, e.clientY);
    });
    window.addEventListener('mouseup', function (e) {
      if (e.button !== 0 || !mouseDown) return;
      mouseDown = false;
      pointer(RELEASE, e.clientX, e.clientY);
    });
    // Keys tap what a player could tap, as on the desktop: the side arrows,
    // and Escape or Backspace closing what is open, then going back.
    let muted = false;
    window.addEventListener('keydown', function (e) {
      const keys = { ArrowLeft: 0, ArrowRight: 1, Escape: 2, Backspace: 2 };
      unlockSound();
      if (e.key in keys) {
        e.preventDefault();
        Module._vk_key(keys[e.key]);
        wake();
      } else if (e.key === 'm' || e.key === 'M') {
        muted = !muted;
        Module._vk_set_muted(muted ? 1 : 0);
      }
    });
    for (const name of ['contextmenu', 'dblclick', 'gesturestart', 'selectstart']) {
      document.addEventListener(name, function (e) { e.preventDefault(); }, { passive: false });
    }
    window.addEventListener('resize', layout);
    window.addEventListener('orientationchange', layout);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
    document.addEventListener('visibilitychange', function () {
      const visible = document.visibilityState === 'visible';
      Module.vk.pageVisible(visible);
      if (visible) wake();
    });
  }

  function start() {
    attachInput();
    const speed = parseFloat(params.get('speed'));
    if (speed > 0) Module._vk_set_speed(speed);
    // Seconds of quiet before the sound sleeps (for the tests).
    const quiet = parseFloat(params.get('quiet'));
    if (quiet > 0) Module.vk.audioQuiet(quiet * 1000);
    started = true;
    clearTimeout(showLoading);
    loading.hidden = true;
    layout();
    Module._vk_start();
    performance.mark('vornick-first-frame');
    resolveFirstFrame(performance.now());
    // The clips are synthesised after the first frame, one at a time while
    // the page is idle, before the first tap can want one (a play before
    // then renders what is left).
    whenIdle(function more() {
      if (Module._vk_prepare_sound()) whenIdle(more);
      else Module.vk.warmAudio();
    });
    whenIdle(keepOffline);
  }

  // The rasters the first frame lacks, made one per task (a message to the
  // page itself is a task of its own, with no timer's delay), so that the
  // first frame only puts them on the canvas.
  function makeRasters(plan) {
    if (!plan.length) return Promise.resolve();
    return new Promise(function (resolve) {
      const channel = new MessageChannel();
      let i = 0;
      channel.port1.onmessage = function () {
        if (i < plan.length) Module.vk.makeRaster(plan[i++]);
        if (i < plan.length) channel.port2.postMessage(0);
        else resolve();
      };
      channel.port2.postMessage(0);
    });
  }

  // ---- The first frame's rasters, kept from the last visit ----
  //
  // Rasterising the title's full-screen pictures is most of the first
  // frame's cost on a slow phone, so the page keeps the first frame's
  // rasters (lossless WebP in an IndexedDB database of the site's own); a
  // worker reads and decodes them while the game's code loads. A kept
  // raster is used only for the same picture bytes, size, tint, rasterising
  // code and browser (`vk.rasterId`); any other is made afresh, and those
  // kept for anything else are deleted.

  const RASTERS = 'vornick-rasters:' + location.pathname.replace(/[^/]*$/, '');
  function whenDone(tx) {
    return new Promise(function (resolve, reject) {
      tx.oncomplete = function () { resolve(); };
      tx.onabort = tx.onerror = function () { reject(tx.error); };
    });
  }
  // Read and decoded by a worker (kept-rasters.js), as the page starts.
  const keptRasters = new Promise(function (resolve, reject) {
    if (!window.Worker || !window.indexedDB || !window.createImageBitmap) {
      return reject(new Error('no Worker, IndexedDB or ImageBitmap'));
    }
    const worker = new Worker('kept-rasters.js');
    worker.onmessage = function (e) {
      worker.terminate();
      if (e.data.error) return reject(new Error(e.data.error));
      const byId = new Map();
      e.data.ids.forEach(function (id, i) { byId.set(id, e.data.images[i]); });
      resolve({ images: byId });
    };
    worker.onerror = function (e) {
      worker.terminate();
      reject(new Error(e.message || 'the worker failed'));
    };
    worker.postMessage(RASTERS);
  }).catch(function (e) {
    console.warn('vornick: no kept rasters: ' + (e && e.message || e));
    return { images: new Map() };
  });

  // Whether this browser's lossless WebP gives back the very pixels (it is
  // the format the rasters are kept in): a small noisy canvas there and back.
  function webpIsLossless() {
    const c = document.createElement('canvas');
    c.width = c.height = 8;
    const x = c.getContext('2d', { willReadFrequently: true });
    const img = x.createImageData(8, 8);
    for (let i = 0; i < img.data.length; ++i) img.data[i] = (i * 97 + 31) & 255;
    for (let i = 3; i < img.data.length; i += 4) img.data[i] = 255;
    x.putImageData(img, 0, 0);
    const want = x.getImageData(0, 0, 8, 8).data;
    return new Promise(function (resolve) { c.toBlob(resolve, 'image/webp', 1); }).then(function (blob) {
      if (!blob || blob.type !== 'image/webp') return false;
      return createImageBitmap(blob).then(function (b) {
        x.clearRect(0, 0, 8, 8);
        x.drawImage(b, 0, 0);
        const got = x.getImageData(0, 0, 8, 8).data;
        return got.every(function (v, i) { return v === want[i]; });
      });
    }).catch(function () { return false; });
  }

  // After the first frame, one per idle moment: the rasters it made are
  // kept, and those kept for another first frame are deleted.
  function keepRasters(ids, made) {
    if (!window.indexedDB) return;
    whenIdle(function () {
      Module.vk.openDb(RASTERS, 'rasters', 'blocked').then(function (db) { keepIn(db, ids, made); }, function (e) {
        console.warn('vornick: rasters not kept: ' + (e && e.message || e));
      });
    });
  }
  function keepIn(db, ids, made) {
    const todo = made.slice();
    const put = function (id, blob) {
      try {
        const tx = db.transaction('rasters', 'readwrite');
        tx.objectStore('rasters').put(blob, id);
        return whenDone(tx);
      } catch (e) {
        return Promise.reject(e);
      }
    };
    const next = function () {
      const m = todo.shift();
      if (!m) return;
      const c = Module.vk.rasterCanvas(m.plan);
      if (!c) return whenIdle(next);
      c.toBlob(function (blob) {
        (blob && blob.type === 'image/webp' ? put(m.id, blob) : Promise.resolve())
          .catch(function (e) { console.warn('vornick: a raster was not kept: ' + (e && e.message || e)); })
          .then(function () { whenIdle(next); });
      }, 'image/webp', 1);
    };
    let forgotten;
    try {
      const tx = db.transaction('rasters', 'readwrite');
      const store = tx.objectStore('rasters');
      const keys = store.getAllKeys();
      keys.onsuccess = function () {
        keys.result.forEach(function (k) { if (ids.indexOf(k) < 0) store.delete(k); });
      };
      forgotten = whenDone(tx);
    } catch (e) {
      forgotten = Promise.reject(e);
    }
    forgotten.catch(function (e) { console.warn('vornick: old rasters not deleted: ' + (e && e.message || e)); })
      .then(function () {
        if (todo.length) webpIsLossless().then(function (ok) { if (ok) whenIdle(next); });
      });
  }

  // After the first frame, work that can wait runs in small pieces while the
  // page is idle, so that no task holds a tap up. Safari has no
  // requestIdleCallback: a timer a frame away stands in.
  function whenIdle(fn) {
    if (window.requestIdleCallback) window.requestIdleCallback(fn, { timeout: 2000 });
    else setTimeout(fn, 16);
  }

  // The pictures not on the first screen are decoded one at a time, each in
  // an idle moment; resolves with the files that failed.
  function loadInTurn(paths) {
    const failed = [];
    return new Promise(function (resolve) {
      let i = 0;
      whenIdle(function next() {
        if (i >= paths.length) return resolve(failed);
        Module.vk.loadPictures([paths[i++]]).then(function (f) {
          failed.push.apply(failed, f);
          whenIdle(next);
        });
      });
    });
  }

  // The scene is loaded: wait for the font, plan the first frame, take the
  // rasters kept from the last visit, decode the pictures and make the
  // rasters it still lacks, start, then keep what was made and decode the
  // other pictures.
  function ready(first, all) {
    if (failed) return;
    performance.mark('vornick-scene-loaded');
    let ids = [], made = [], kept = null;
    // Kept rasters that do not come (a worker or database that does not
    // answer, or is very slow to) do not hold the start up: after half a
    // second the game starts without them.
    const keptOrNone = Promise.race([keptRasters, new Promise(function (resolve) {
      setTimeout(function () { resolve({ images: new Map() }); }, 500);
    })]);
    // The first frame is planned while the kept rasters may still be on
    // their way.
    let plan = null;
    fontReady.catch(function () { throw new Error('font'); })
      .then(function () {
        Module.vk.attachCanvas(canvas, FONT_FAMILY);
        resize();
        plan = Module.vk.planFrame(function () { Module._vk_draw(); })
          .map(function (p) { return { p: p, id: Module.vk.rasterId(p) }; });
        return keptOrNone;
      })
      .then(function (k) {
        kept = k;
        // Kept rasters that came too late are let go.
        keptRasters.then(function (k) { if (k !== kept && k.images) k.images.forEach(function (i) { i.close(); }); });
        const lacking = [];
        plan.forEach(function (planned) {
          const p = planned.p, id = planned.id;
          if (id === null) return lacking.push(p);
          // The same raster drawn twice is taken or made once.
          if (ids.indexOf(id) >= 0) return;
          ids.push(id);
          const image = kept.images.get(id);
          if (image && Module.vk.adoptRaster(p, image)) return;
          lacking.push(p);
          made.push({ plan: p, id: id });
        });
        // Those not taken are let go at once (a full-screen one is 12 MB).
        kept.images.forEach(function (image) { if (!Module.vk.holdsRaster(image)) image.close(); });
        kept.images = null;
        const paths = lacking.map(function (p) { return p[0]; })
          .filter(function (p, i, a) { return a.indexOf(p) === i; });
        return Module.vk.loadPictures(paths).then(function (f) {
          performance.mark('vornick-pictures-decoded');
          if (f.length) {
            fatal('pictures', f.join('\n'));
            return null;
          }
          Module.vk.onPictureArrived(function () {
            Module._vk_redraw();
            wake();
          });
          return makeRasters(lacking);
        });
      })
      .then(function () {
        if (failed) return;
        firstRasters = { kept: ids.length - made.length, made: made.length };
        start();
        keepRasters(ids, made);
        // The first screen's pictures come first: later frames of the title
        // may want them at other sizes. A broken picture met later is drawn
        // as nothing, as on the desktop.
        return loadInTurn(first.concat(all)).then(function (f) {
          if (f.length) notice('一部の画像を読み込めませんでした。\n' + f.join('\n'));
        });
      }, function (e) {
        if (e && e.message === 'font') fatal('font', 'fonts/vornick-jp.woff2');
        else fatal('start', e && e.stack || e);
      });
  }

  function progress(text) {
    const m = /\((\d+)\/(\d+)\)/.exec(text || '');
    if (m) loading.querySelector('.fill').style.width = Math.min(100, 100 * m[1] / Math.max(1, m[2])) + '%';
  }

  window.addEventListener('error', function (e) {
    if (started) return;
    fatal(/NetworkError/.test(e.message) ? 'network' : 'start', e.message);
  });

  // ---- Offline: the service worker caches the whole build. ----

  // Registered once the game has started, so that neither the worker's
  // update check nor, on a first visit, its copying of the whole build
  // competes with the start.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('vornick: no offline copy: ' + e); });
  }

  // For the browser tests and the curious: where a finger would tap an
  // object, what is saved, the sizes of what is on screen, and when the
  // first frame was drawn.
  window.vornick = {
    firstFrame: firstFrame,
    centreOf: function (name) {
      const p = JSON.parse(Module.ccall('vk_centre_of', 'string', ['string'], [name]));
      if (!p) return null;
      const rect = canvas.getBoundingClientRect();
      return { x: rect.left + p.x * rect.width / canvas.width, y: rect.top + p.y * rect.height / canvas.height };
    },
    object: function (name) { return JSON.parse(Module.ccall('vk_object_state', 'string', ['string'], [name])); },
    saved: function () { return JSON.parse(Module.ccall('vk_saved', 'string', [], [])); },
    // What is on screen now, in CSS px of the page: each label's text size,
    // each tappable button's touch rectangle, and the design area.
    sizes: function () {
      const s = JSON.parse(Module.ccall('vk_sizes', 'string', [], []));
      const rect = canvas.getBoundingClientRect();
      const k = rect.width / canvas.width;
      const box = function (r) {
        return { name: r.name, x: rect.left + r.x * k, y: rect.top + r.y * k, w: r.w * k, h: r.h * k };
      };
      return {
        labels: s.labels.map(function (l) { return { name: l.name, text: l.text, size: l.size * k }; }),
        touch: s.touch.map(box),
        design: box(s.design)
      };
    },
    firstRasters: function () { return firstRasters; },
    // A frame that lacks costly rasters waits for them: whether one waits,
    // their making held back, and the screen painted again whole.
    framePending: function () { return Module.vk.framePending(); },
    holdRasters: function (on) { Module.vk.holdRasters(on); },
    repaintWhole: function () {
      Module.vk.repaintWhole();
      Module._vk_redraw();
      wake();
    },
    gameTime: function () { return Module._vk_game_time(); },
    audio: function () { return Module.vk.audioState(); },
    tickTimes: function () { return tickTimes.splice(0); },
    memory: function () { return { wasm: Module.HEAPU8.length }; }
  };

  // The game's code, with the package's loader before it (vornick.js). On
  // a visit over the network it is asked for once the page's own text has
  // painted, so that the name and the loading line come first on a slow
  // phone and a slow network.
  let asked = false;
  function loadGame() {
    if (asked) return;
    asked = true;
    const s = document.createElement('script');
    s.src = 'vornick.js';
    s.onerror = function () { fatal('network', 'vornick.js'); };
    document.body.appendChild(s);
  }
  // Served by the service worker, there is no download to put behind the
  // text: everything is asked for at once, and the files the game's code
  // fetches itself (the wasm and the package) are asked for beside it.
  if (returning) {
    for (const f of ['vornick.wasm', 'vornick.data']) {
      const l = document.createElement('link');
      l.rel = 'preload';
      l.href = f;
      l.as = 'fetch';
      l.crossOrigin = 'anonymous';
      if (f === 'vornick.wasm') l.type = 'application/wasm';
      document.head.appendChild(l);
    }
    loadGame();
  } else {
    // Once the text has painted (its first contentful paint, reported after
    // the frame is on screen), not in that frame's animation callback: on a
    // fast connection the code would run and ask for the wasm and the
    // package before the text is shown. A page opened hidden paints
    // nothing: a timer starts it then.
    const types = window.PerformanceObserver && PerformanceObserver.supportedEntryTypes;
    if (types && types.indexOf('paint') >= 0) {
      new PerformanceObserver(function (list, observer) {
        if (!list.getEntriesByName('first-contentful-paint').length) return;
        observer.disconnect();
        loadGame();
      }).observe({ type: 'paint', buffered: true });
    } else {
      requestAnimationFrame(loadGame);
    }
    setTimeout(loadGame, 500);
  }

  return Object.assign(module, {
    preRun: [function () {
      performance.mark('vornick-runtime');
      // Everything has arrived: with no status to show, the runtime calls
      // main at once instead of two timers later.
      Module.setStatus = null;
    }],
    vkPage: {
      returning: returning,
      ready: ready,
      fatal: fatal,
      notice: notice,
      wake: wake,
      wantsLog: function () { return params.has('log'); }
    },
    setStatus: progress,
    onAbort: function (what) { fatal('start', what); },
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); }
  });
})(typeof Module !== 'undefined' ? Module : {});
