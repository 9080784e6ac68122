// The page side of the engine's browser backend, joined to the module as
// Module.vk: drawing on the canvas with a cache of rasterised pictures, the
// bundled font's metrics, WebAudio plays, the save and new tabs. The C++
// side calls these through EM_JS; nothing here knows the game.
Module.vk = (function () {
  'use strict';
  const vk = {};

  // ---- Drawing ----------------------------------------------------------

  let canvas = null;
  let ctx = null;
  let fontFamily = 'sans-serif';
  const pictures = new Map(); // path in the package -> decoded <img>
  const rasters = new Map(); // "path|w|h|tint" -> {canvas, used}
  let frame = 0;
  // Rasters unused for this many frames are dropped (old sizes, the sizes
  // passed through during a scale tween).
  const KEEP_FRAMES = 30;
  // A raster let go; one kept from the last visit (an ImageBitmap) gives its
  // pixels back at once rather than at the next garbage collection.
  function forget(key, r) {
    rasters.delete(key);
    if (typeof ImageBitmap !== 'undefined' && r.canvas instanceof ImageBitmap) r.canvas.close();
  }

  vk.attachCanvas = function (el, family) {
    canvas = el;
    ctx = el.getContext('2d', { alpha: false });
    if (family) fontFamily = family;
    shown = null;
    // A canvas whose context the browser lost and gave back is blank, and so
    // may be the rasters: all are made and painted again.
    el.addEventListener('contextrestored', function () {
      rasters.forEach(function (r, key) { forget(key, r); });
      shown = null;
      if (onLacking) onLacking();
    });
  };

  const decoding = new Map(); // path -> promise of its decoding
  const lacking = new Set(); // pictures a frame wanted before they arrived
  let onLacking = null;

  // Decodes pictures of the package; resolves with the files that failed.
  // The page decodes those of the first frame before drawing it, the rest
  // right after; a frame that meets one still on its way draws without it
  // and `onArrived` is told when it comes.
  const broken = new Map(); // path -> why it cannot be drawn
  vk.loadPictures = function (paths) {
    return Promise.all(paths.map(function (path) {
      if (decoding.has(path)) return decoding.get(path);
      let bytes;
      try {
        bytes = FS.readFile('/Assets/' + path);
      } catch (e) {
        broken.set(path, path + ': not in the package');
        return null;
      }
      const url = URL.createObjectURL(new Blob([bytes], { type: 'image/svg+xml' }));
      const img = new Image();
      img.src = url;
      const p = img.decode().then(function () {
        pictures.set(path, img);
        if (lacking.delete(path) && onLacking) onLacking();
      }, function () {
        broken.set(path, path + ': cannot read the vector image');
      });
      decoding.set(path, p);
      return p;
    })).then(function () {
      return paths.filter(function (p) { return broken.has(p); }).map(function (p) { return broken.get(p); });
    });
  };
  vk.onPictureArrived = function (fn) { onLacking = fn; };

  // A frame is recorded while the game draws it, as a list of operations,
  // and painted after: only the part of the canvas where something changed
  // since the frame on screen is painted again (the browser rasterising a
  // whole 1170×2532 canvas at every step of a small animation costs a slow
  // phone about 11 ms a frame), and a frame that needs costly new rasters (a
  // room's first view, a close-up) has them made one per task first, the
  // previous frame staying on screen meanwhile.
  let recording = null; // {w, h, design, ops} while the game draws
  let planning = false;
  let shown = null; // the frame on the canvas
  let waiting = null; // a frame whose rasters are being made
  let clipOn = true;
  // New rasters of fewer pixels than this are made in the frame that needs
  // them (an arrow's pulse makes one per step); a frame lacking more waits
  // for them, made in tasks of about this size each.
  const INLINE_PIXELS = 256 * 1024;

  // While planning, a draw only lists the rasters its pictures need, so that
  // the page can make them one per task before the first frame rather than
  // all in it; the canvas is left alone (sized now, it would be painted and
  // handed to the compositor blank, a frame's worth of work for nothing).
  vk.planFrame = function (draw) {
    planning = true;
    recording = null;
    try {
      draw();
      return recording ? recording.ops.filter(function (op) { return op.raster; }).map(function (op) { return op.raster; }) : [];
    } finally {
      planning = false;
      recording = null;
    }
  };
  vk.makeRaster = function (p) { raster.apply(null, p); };

  // A planned raster's identity across visits: what it is (its key), the
  // bytes of its picture and the code and browser that rasterise it, so that
  // the page uses a raster it kept from the last visit only while all of
  // them are unchanged. Null when the picture is not in the package.
  let maker = null;
  vk.rasterId = function (p) {
    let bytes;
    try {
      bytes = FS.readFile('/Assets/' + p[0]);
    } catch (e) {
      return null;
    }
    if (maker === null) maker = hash(new TextEncoder().encode(String(raster) + navigator.userAgent));
    return keyOf.apply(null, p) + '|' + hash(bytes) + '|' + maker;
  };
  // A kept raster (an ImageBitmap) stands in for making the planned one;
  // false when its size is not the planned one's.
  vk.adoptRaster = function (p, image) {
    const w = p[8] === undefined ? p[1] : p[8], h = p[9] === undefined ? p[2] : p[9];
    if (image.width !== w || image.height !== h) return false;
    rasters.set(keyOf.apply(null, p), { canvas: image, used: frame });
    return true;
  };
  vk.holdsRaster = function (image) {
    for (const e of rasters.values()) if (e.canvas === image) return true;
    return false;
  };
  // The canvas a planned raster was made in this visit, if it is still kept.
  vk.rasterCanvas = function (p) {
    const e = rasters.get(keyOf.apply(null, p));
    return e && e.canvas instanceof HTMLCanvasElement ? e.canvas : null;
  };

  // A 53-bit hash of `bytes` (two 32-bit multiplicative hashes), in base 36.
  function hash(bytes) {
    let h1 = 0xdeadbeef ^ bytes.length, h2 = 0x41c6ce57 ^ bytes.length;
    for (let i = 0; i < bytes.length; ++i) {
      h1 = Math.imul(h1 ^ bytes[i], 2654435761);
      h2 = Math.imul(h2 ^ bytes[i], 1597334677);
    }
    h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
    h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
    return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36);
  }

  vk.beginFrame = function (w, h, cx, cy, cw, ch) {
    recording = { w: w, h: h, design: [cx, cy, cw, ch], ops: [] };
    clipOn = true;
  };

  // Pictures that bleed are drawn over the whole canvas, the rest inside the
  // design area; every quad sets its own transform and alpha.
  vk.clipToDesign = function (on) { clipOn = !!on; };

  vk.endFrame = function () {
    if (planning || !recording) return;
    const f = recording;
    recording = null;
    // A new size is painted at once: taps are placed by the canvas's size,
    // which must be the one the game lays its screen out for. Once a frame
    // waits, the next ones wait until nothing is left to make, so that the
    // rest is not made in the frame that first paints the new screen whole.
    const lack = lackingPixels(f);
    if (canvas.width !== f.w || canvas.height !== f.h || (waiting ? lack === 0 : lack <= INLINE_PIXELS)) {
      waiting = null;
      paint(f);
    } else {
      waiting = f;
      nextTurn();
    }
  };

  // Kinds as the C++ side numbers them, and a bleeding picture's part.
  const RECT = 0, SVG = 1, ELLIPSE = 2, ROUND_RECT = 3, TEXT = 4, PART = 5;

  // Records one operation: what it draws (`sig`, to tell it from the one at
  // its place in the frame on screen), the raster it needs, and a box in
  // canvas pixels that holds every pixel it can touch.
  function record(op, x0, y0, x1, y1) {
    const f = recording;
    if (!f) return;
    op.clip = clipOn;
    op.sig = op.args.join('|') + '|' + clipOn;
    x0 = Math.floor(x0) - 2, y0 = Math.floor(y0) - 2, x1 = Math.ceil(x1) + 2, y1 = Math.ceil(y1) + 2;
    if (clipOn) {
      const d = f.design;
      x0 = Math.max(x0, d[0]), y0 = Math.max(y0, d[1]), x1 = Math.min(x1, d[0] + d[2]), y1 = Math.min(y1, d[1] + d[3]);
    }
    op.box = [Math.max(0, x0), Math.max(0, y0), Math.min(f.w, x1), Math.min(f.h, y1)];
    f.ops.push(op);
  }

  // A picture that bleeds, upright: the part of it on the canvas, placed at
  // (x, y) in canvas pixels.
  vk.picturePart = function (src, w, h, px, py, pw, ph, r, g, b, a, x, y) {
    record({ args: [PART, src, w, h, px, py, pw, ph, r, g, b, a, x, y], raster: [src, w, h, r, g, b, px, py, pw, ph] },
           x, y, x + pw, y + ph);
  };

  vk.quad = function (kind, src, w, h, param, r, g, b, a, ma, mb, mc, md, me, mf) {
    // Text may reach past its measured box (accents, overhanging strokes).
    const pad = kind === TEXT ? param / 2 : 0;
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (const p of [[-pad, -pad], [w + pad, -pad], [-pad, h + pad], [w + pad, h + pad]]) {
      const x = ma * p[0] + mc * p[1] + me, y = mb * p[0] + md * p[1] + mf;
      x0 = Math.min(x0, x), y0 = Math.min(y0, y), x1 = Math.max(x1, x), y1 = Math.max(y1, y);
    }
    record({ args: [kind, src, w, h, param, r, g, b, a, ma, mb, mc, md, me, mf],
             raster: kind === SVG ? [src, w, h, r, g, b] : null }, x0, y0, x1, y1);
  };

  // The rasters a frame needs that are not made yet, their pictures decoded
  // or on their way (a broken one is drawn as nothing), and their pixels.
  function unmade(f) {
    return f.ops.filter(function (op) {
      return op.raster && !broken.has(op.raster[0]) && !rasters.has(keyOf.apply(null, op.raster));
    });
  }
  function pixels(op) {
    const p = op.raster;
    return p[8] === undefined ? p[1] * p[2] : p[8] * p[9];
  }
  function lackingPixels(f) {
    return unmade(f).reduce(function (n, op) { return n + pixels(op); }, 0);
  }

  // The waiting frame's rasters, a task's worth at a time (a message to the
  // page itself is a task of its own, with no timer's delay); a picture not
  // decoded yet is asked for, and its arrival draws the frame again. Once
  // they are all made, the frame is painted at the next animation frame,
  // unless a newer frame has been painted by then.
  const turns = new MessageChannel();
  let turnQueued = false;
  function nextTurn() {
    if (turnQueued) return;
    turnQueued = true;
    turns.port2.postMessage(0);
  }
  let held = false;
  turns.port1.onmessage = function () {
    turnQueued = false;
    if (!waiting || held) return;
    let made = 0;
    for (const op of unmade(waiting)) {
      if (!pictures.has(op.raster[0])) {
        vk.makeRaster(op.raster); // asks for the picture
        continue;
      }
      if (made > 0 && made + pixels(op) > INLINE_PIXELS) break;
      vk.makeRaster(op.raster);
      made += pixels(op);
    }
    const left = unmade(waiting);
    if (left.some(function (op) { return pictures.has(op.raster[0]); })) return nextTurn();
    if (left.length) return;
    requestAnimationFrame(function () {
      if (!waiting) return;
      // A newer frame with more to make has taken the place meanwhile.
      if (lackingPixels(waiting) > INLINE_PIXELS) return nextTurn();
      const f = waiting;
      waiting = null;
      paint(f);
    });
  };

  // The browser hands each new picture of the canvas to the compositor in a
  // buffer of its own, and keeps a few in turn: the first frames after the
  // first one each have one made, of the canvas's size (about 35 ms at 4× for
  // 1170×2532, on top of the frame's own work). Painting a pixel of the
  // frame on screen again, as it was, has one made with nothing else in its
  // frame.
  vk.primeCanvas = function () {
    if (shown && !waiting) paint(shown, [0, 0, 1, 1]);
  };

  // For the tests: whether a frame waits for its rasters, their making held
  // back, and the next frame painted whole.
  vk.framePending = function () { return waiting !== null; };
  vk.holdRasters = function (on) {
    held = on;
    if (!held && waiting) nextTurn();
  };
  vk.repaintWhole = function () { shown = null; };

  // The box where `f` differs from the frame on screen, null where nothing
  // does; the whole canvas when its size or design area changed.
  function changes(f) {
    const all = [0, 0, f.w, f.h];
    const s = shown;
    if (!s || s.w !== f.w || s.h !== f.h || s.design.join() !== f.design.join()) return all;
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    const add = function (b) {
      if (b[2] <= b[0] || b[3] <= b[1]) return;
      x0 = Math.min(x0, b[0]), y0 = Math.min(y0, b[1]), x1 = Math.max(x1, b[2]), y1 = Math.max(y1, b[3]);
    };
    for (let i = 0; i < Math.max(s.ops.length, f.ops.length); ++i) {
      const a = s.ops[i], b = f.ops[i];
      // One drawn without its picture is drawn again.
      if (a && b && a.sig === b.sig && a.drawn) continue;
      if (a) add(a.box);
      if (b) add(b.box);
    }
    if (x1 <= x0 || y1 <= y0) return null;
    // Most of the canvas: all of it, unclipped.
    if ((x1 - x0) * (y1 - y0) > 0.6 * f.w * f.h) return all;
    return [x0, y0, x1, y1];
  }

  // Paints `f` where it differs from the frame on screen, or in `box`.
  function paint(f, box) {
    if (canvas.width !== f.w || canvas.height !== f.h) {
      canvas.width = f.w;
      canvas.height = f.h;
      shown = null;
    }
    ++frame;
    for (const op of f.ops) {
      op.pic = op.raster ? raster.apply(null, op.raster) : null;
      op.drawn = !op.raster || op.pic !== null;
    }
    const d = box || changes(f);
    if (d) {
      const whole = d[0] === 0 && d[1] === 0 && d[2] === f.w && d[3] === f.h;
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      ctx.save();
      if (!whole) {
        ctx.beginPath();
        ctx.rect(d[0], d[1], d[2] - d[0], d[3] - d[1]);
        ctx.clip();
      }
      ctx.fillStyle = '#000';
      ctx.fillRect(d[0], d[1], d[2] - d[0], d[3] - d[1]);
      let clipped = false;
      ctx.save();
      for (const op of f.ops) {
        const b = op.box;
        if (b[2] <= d[0] || b[0] >= d[2] || b[3] <= d[1] || b[1] >= d[3]) continue;
        if (op.clip !== clipped) {
          ctx.restore();
          ctx.save();
          clipped = op.clip;
          if (clipped) {
            ctx.setTransform(1, 0, 0, 1, 0, 0);
            ctx.beginPath();
            ctx.rect(f.design[0], f.design[1], f.design[2], f.design[3]);
            ctx.clip();
          }
        }
        draw(op);
      }
      ctx.restore();
      ctx.restore();
    }
    shown = f;
    rasters.forEach(function (r, key) {
      if (frame - r.used > KEEP_FRAMES) forget(key, r);
    });
  }

  function draw(op) {
    const a = op.args;
    const kind = a[0];
    if (kind === PART) {
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = Math.min(1, Math.max(0, a[11]));
      if (op.pic) ctx.drawImage(op.pic, a[12], a[13]);
      return;
    }
    const src = a[1], w = a[2], h = a[3], param = a[4];
    ctx.setTransform(a[9], a[10], a[11], a[12], a[13], a[14]);
    ctx.globalAlpha = Math.min(1, Math.max(0, a[8]));
    if (kind === SVG) {
      if (op.pic) ctx.drawImage(op.pic, 0, 0);
      return;
    }
    ctx.fillStyle = css(a[5], a[6], a[7]);
    if (kind === RECT) {
      ctx.fillRect(0, 0, w, h);
    } else if (kind === ELLIPSE) {
      ctx.beginPath();
      ctx.ellipse(w / 2, h / 2, w / 2, h / 2, 0, 0, 2 * Math.PI);
      ctx.fill();
    } else if (kind === ROUND_RECT) {
      const rad = Math.min(param, w / 2, h / 2);
      ctx.beginPath();
      ctx.moveTo(rad, 0);
      ctx.arcTo(w, 0, w, h, rad);
      ctx.arcTo(w, h, 0, h, rad);
      ctx.arcTo(0, h, 0, 0, rad);
      ctx.arcTo(0, 0, w, 0, rad);
      ctx.closePath();
      ctx.fill();
    } else if (kind === TEXT) {
      ctx.font = param + 'px ' + fontFamily;
      ctx.textBaseline = 'alphabetic';
      ctx.fillText(src, 0, metrics(param).ascent);
    }
  }

  function css(r, g, b) {
    const c = function (v) { return Math.round(Math.min(1, Math.max(0, v)) * 255); };
    return 'rgb(' + c(r) + ',' + c(g) + ',' + c(b) + ')';
  }

  // What a raster is cached under: the picture, its size, its part and its tint.
  function keyOf(path, w, h, r, g, b, px, py, pw, ph) {
    const white = r >= 1 && g >= 1 && b >= 1;
    const part = pw === undefined ? '' : '|' + px + ',' + py + ',' + pw + ',' + ph;
    return path + '|' + w + '|' + h + part + (white ? '' : '|' + css(r, g, b));
  }

  // The part pw×ph at (px, py) of the picture fitted into w×h at its own
  // aspect, centred, times the tint's colour (white leaves it as drawn), as
  // the desktop rasteriser does. The part is all of it unless the picture
  // reaches far past the canvas.
  function raster(path, w, h, r, g, b, px, py, pw, ph) {
    const white = r >= 1 && g >= 1 && b >= 1;
    const key = keyOf(path, w, h, r, g, b, px, py, pw, ph);
    let entry = rasters.get(key);
    if (!entry) {
      const img = pictures.get(path);
      if (!img) {
        // Wanted now: decoded at once, ahead of its turn.
        if (!lacking.has(path) && !broken.has(path)) {
          lacking.add(path);
          vk.loadPictures([path]);
        }
        return null;
      }
      if (pw === undefined) {
        px = 0;
        py = 0;
        pw = w;
        ph = h;
      }
      const c = document.createElement('canvas');
      c.width = pw;
      c.height = ph;
      const x = c.getContext('2d');
      const iw = img.naturalWidth || w, ih = img.naturalHeight || h;
      const s = Math.min(w / iw, h / ih);
      const dx = (w - iw * s) / 2 - px, dy = (h - ih * s) / 2 - py;
      x.drawImage(img, dx, dy, iw * s, ih * s);
      if (!white) {
        x.globalCompositeOperation = 'multiply';
        x.fillStyle = css(r, g, b);
        x.fillRect(0, 0, pw, ph);
        // Multiplying painted the clear parts too: keep the picture's alpha.
        x.globalCompositeOperation = 'destination-in';
        x.drawImage(img, dx, dy, iw * s, ih * s);
      }
      entry = { canvas: c, used: frame };
      rasters.set(key, entry);
    }
    entry.used = frame;
    return entry.canvas;
  }

  // ---- Text -------------------------------------------------------------

  const measureCtx = document.createElement('canvas').getContext('2d');
  const metricsByPx = new Map();

  function metrics(px) {
    let m = metricsByPx.get(px);
    if (!m) {
      measureCtx.font = px + 'px ' + fontFamily;
      const t = measureCtx.measureText('あ');
      const ascent = t.fontBoundingBoxAscent !== undefined ? t.fontBoundingBoxAscent : px * 0.88;
      const descent = t.fontBoundingBoxDescent !== undefined ? t.fontBoundingBoxDescent : px * 0.12;
      m = { ascent: ascent, height: Math.ceil(ascent + descent) };
      metricsByPx.set(px, m);
    }
    return m;
  }

  // Every label line is measured at each frame it is drawn: kept by size and
  // text (few of either).
  const widths = new Map();
  vk.textWidth = function (text, px) {
    const key = px + '|' + text;
    let w = widths.get(key);
    if (w === undefined) {
      if (widths.size > 4096) widths.clear();
      measureCtx.font = px + 'px ' + fontFamily;
      w = measureCtx.measureText(text).width;
      widths.set(key, w);
    }
    return w;
  };
  vk.textHeight = function (px) { return metrics(px).height; };

  // ---- Sound ------------------------------------------------------------

  let audio = null;
  let master = null;
  let unlocked = false;
  let muted = false;
  const buffers = [];
  let voices = []; // {owner, id, node, startedAt, from}

  // The context is made at the first touch and not before: a running one
  // renders silence on the audio thread, and an untouched title needs none.
  // Clips synthesised before it are kept as samples until then, and become
  // buffers one per idle moment after it (or at once when played), so that
  // the touch that makes the context is not held up by all of them.
  const pendingClips = new Map(); // id -> {samples, rate}
  function whenIdle(fn) {
    if (window.requestIdleCallback) window.requestIdleCallback(fn, { timeout: 1000 });
    else setTimeout(fn, 16);
  }
  function bufferPending() {
    const next = pendingClips.keys().next();
    if (next.done || !audio) return;
    bufferClip(next.value);
    if (pendingClips.size) whenIdle(bufferPending);
  }
  function bufferClip(id) {
    const c = pendingClips.get(id);
    if (!c) return;
    pendingClips.delete(id);
    makeBuffer(id, c.samples, c.rate);
  }
  function context() {
    if (!audio) {
      if (!unlocked) return null;
      const Ctx = window.AudioContext || window.webkitAudioContext;
      if (!Ctx) return null;
      try {
        audio = new Ctx({ sampleRate: 48000, latencyHint: 'interactive' });
      } catch (e) {
        audio = new Ctx();
      }
      master = audio.createGain();
      master.gain.value = muted ? 0 : 1;
      master.connect(audio.destination);
      if (pendingClips.size) whenIdle(bufferPending);
    }
    return audio;
  }

  function makeBuffer(id, samples, rate) {
    const buf = audio.createBuffer(1, Math.max(1, samples.length), rate);
    buf.copyToChannel(samples, 0);
    buffers[id] = buf;
  }

  // A running context renders silence on the audio thread for as long as it
  // runs, page still or not. After quietMs with nothing playing and no touch
  // it sleeps too (`asleep`), until the next touch or play; a tap's sound
  // comes at its release, so the touch's start leaves it time to wake.
  let quietMs = 5000;
  let quietTimer = null;
  let asleep = false;
  function quietLater() {
    clearTimeout(quietTimer);
    quietTimer = null;
    if (!audio || !unlocked || voices.length > 0) return;
    quietTimer = setTimeout(function () {
      quietTimer = null;
      if (voices.length > 0 || audio.state !== 'running') return;
      asleep = true;
      audio.suspend();
    }, quietMs);
  }
  function wakeAudio() {
    if (asleep && document.visibilityState === 'visible') {
      asleep = false;
      audio.resume();
    }
    quietLater();
  }

  // Browsers keep sound off until the player touches the page; every touch
  // after that wakes a sleeping context.
  vk.unlockAudio = function () {
    unlocked = true;
    const a = context();
    if (!a) return;
    asleep = false;
    if (a.state !== 'running' && document.visibilityState === 'visible') a.resume();
    quietLater();
  };

  // The first context of a page waits on the browser starting its audio
  // output (about 40 ms of a slow phone's page thread, most of the cost of
  // the touch that makes it). Asking for the list of outputs, which needs no
  // permission and makes no context, has the browser start it without
  // holding the page up, so that the context comes quickly at the touch.
  let warmed = false;
  vk.warmAudio = function () {
    if (warmed || audio) return;
    warmed = true;
    const md = navigator.mediaDevices;
    if (md && md.enumerateDevices) md.enumerateDevices().catch(function () { /* no outputs to list */ });
  };

  // For the tests: a shorter quiet spell before the context sleeps.
  vk.audioQuiet = function (ms) { quietMs = ms; };

  // Hidden, the context sleeps (no sound, no battery); shown, it wakes if the
  // player had unlocked it.
  vk.pageVisible = function (visible) {
    if (!audio) return;
    asleep = false;
    if (!visible) {
      clearTimeout(quietTimer);
      audio.suspend();
    } else if (unlocked) {
      audio.resume();
      quietLater();
    }
  };

  vk.audioClip = function (id, samples, rate) {
    if (context()) makeBuffer(id, samples, rate);
    // A copy: `samples` is a view of the game's memory, reused at once.
    else pendingClips.set(id, { samples: new Float32Array(samples), rate: rate });
  };

  function startVoice(owner, id, from) {
    bufferClip(id);
    const buf = buffers[id];
    if (!buf || from >= buf.duration) return;
    const node = audio.createBufferSource();
    node.buffer = buf;
    node.connect(master);
    const v = { owner: owner, id: id, node: node, startedAt: audio.currentTime, from: Math.max(0, from) };
    node.onended = function () {
      voices = voices.filter(function (x) { return x !== v; });
      if (voices.length === 0) quietLater();
    };
    node.start(0, v.from);
    voices.push(v);
  }

  function stopVoice(v) {
    v.node.onended = null;
    try { v.node.stop(); } catch (e) { /* already stopped */ }
    v.node.disconnect();
  }

  vk.audioPlay = function (owner, id, from, maxVoices) {
    if (!context()) return;
    // The oldest play gives way when too many overlap.
    while (voices.length >= maxVoices) stopVoice(voices.shift());
    startVoice(owner, id, from);
    // Made while asleep, the play starts as the context wakes.
    wakeAudio();
  };

  vk.audioStop = function (owner) {
    voices = voices.filter(function (v) {
      if (v.owner !== owner) return true;
      stopVoice(v);
      return false;
    });
    if (voices.length === 0) quietLater();
  };

  // The source's plays jump to `seconds`; those past the clip's end stop.
  vk.audioSeek = function (owner, seconds) {
    const moved = voices.filter(function (v) { return v.owner === owner; });
    vk.audioStop(owner);
    moved.forEach(function (v) { startVoice(owner, v.id, seconds); });
  };

  // Muted, plays go on silently, so that unmuting resumes in step.
  vk.audioMute = function (m) {
    muted = m;
    if (master) master.gain.value = m ? 0 : 1;
  };

  vk.audioState = function () {
    return { state: audio ? audio.state : 'none', unlocked: unlocked, asleep: asleep, muted: muted,
             voices: voices.length, clips: buffers.filter(Boolean).length + pendingClips.size };
  };

  // ---- The save ----------------------------------------------------------
  //
  // Entries (names to texts) in an IndexedDB database of the site's own, read
  // once before the game starts; every write is one transaction of strict
  // durability, so that once it completes it is on disk, and its end is
  // reported to the C++ side. Where a browser has no IndexedDB, localStorage
  // under names carrying the site's path. The entry a build before IndexedDB
  // left in localStorage is moved over once.

  const LEGACY = 'vornick.save';
  const save = {
    db: null, // IndexedDB, or null for localStorage
    prefix: '', // localStorage only: names carry the site's path
    entries: new Map(),
    error: null, // why the storage could not be read
    refusal: '',
    stopped: null, // why this tab no longer writes
    underWay: 0,
    idle: [], // called when no write is under way
  };

  function failure(e) { return (e && (e.name ? e.name + ': ' + e.message : String(e))) || 'unknown error'; }

  function request(r) {
    return new Promise(function (resolve, reject) {
      r.onsuccess = function () { resolve(r.result); };
      r.onerror = function () { reject(r.error); };
    });
  }

  // Opens the site's database `name` (version 1), made with the one object
  // store `store` the first time; `blocked` says why it fails while another
  // tab upgrades it. The page opens its own databases with it too.
  vk.openDb = function (name, store, blocked) {
    return new Promise(function (resolve, reject) {
      const r = indexedDB.open(name, 1);
      r.onupgradeneeded = function () { r.result.createObjectStore(store); };
      r.onsuccess = function () { resolve(r.result); };
      r.onerror = function () { reject(r.error); };
      r.onblocked = function () { reject(new Error(blocked)); };
    });
  };

  function transaction(entries) {
    const tx = save.db.transaction('entries', 'readwrite', { durability: 'strict' });
    const store = tx.objectStore('entries');
    for (const k of Object.keys(entries)) store.put(entries[k], k);
    // Committed at once rather than when the page next idles: a tab closed
    // right after a tap still has its write under way in the browser.
    if (tx.commit) tx.commit();
    return new Promise(function (resolve, reject) {
      tx.oncomplete = function () { resolve(); };
      tx.onabort = function () { reject(tx.error || new Error('the transaction was aborted')); };
    });
  }

  // Reads every entry of the site at `scope` (the page's folder). Resolves
  // in every case: a storage that cannot be read is reported by saveError.
  // `opened`, when given, is the page's promise of the save's database
  // already opened (or null where there was none to open), so that reading
  // it is one step once the page lets the game read.
  vk.openSave = function (scope, opened) {
    if (!window.indexedDB) {
      save.prefix = scope + ':';
      try {
        const legacy = localStorage.getItem(LEGACY);
        if (legacy !== null && localStorage.getItem(save.prefix + LEGACY) === null) {
          localStorage.setItem(save.prefix + LEGACY, legacy);
          localStorage.removeItem(LEGACY);
        }
        for (let i = 0; i < localStorage.length; ++i) {
          const k = localStorage.key(i);
          if (k.indexOf(save.prefix) === 0) save.entries.set(k.slice(save.prefix.length), localStorage.getItem(k));
        }
      } catch (e) {
        save.error = 'localStorage: ' + failure(e);
      }
      return Promise.resolve();
    }
    const name = 'vornick:' + scope;
    return (opened || Promise.resolve(null)).catch(function () { return null; }).then(function (db) {
      return db || vk.openDb(name, 'entries', 'the save is being upgraded by another tab');
    }).then(function (db) {
      save.db = db;
      // Another tab upgrading the database: this one lets go.
      db.onversionchange = function () { db.close(); vk.stopSaving('the save was opened by a newer version'); };
      const store = db.transaction('entries', 'readonly').objectStore('entries');
      return Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    }).then(function (r) {
      // An entry that is not text is read as text, so that it is kept aside
      // like any other entry that is not a save, never taken for no save.
      r[0].forEach(function (k, i) {
        const v = r[1][i];
        let text = typeof v === 'string' ? v : undefined;
        try {
          if (text === undefined) text = JSON.stringify(v);
        } catch (e) { /* below */ }
        save.entries.set(String(k), text === undefined ? String(v) : text);
      });
      if (save.entries.has(LEGACY)) return null;
      let legacy = null;
      try {
        legacy = localStorage.getItem(LEGACY);
      } catch (e) {
        console.warn('vornick: the old save in localStorage cannot be read: ' + failure(e));
      }
      if (legacy === null) return null;
      save.entries.set(LEGACY, legacy);
      const moved = {};
      moved[LEGACY] = legacy;
      return transaction(moved).then(function () { localStorage.removeItem(LEGACY); }, function (e) {
        console.warn('vornick: the old save stays in localStorage: ' + failure(e));
      });
    }).catch(function (e) {
      save.error = 'IndexedDB: ' + failure(e);
      save.entries.clear();
    });
  };

  vk.saveError = function () { return save.error; };
  vk.saveGet = function (key) { return save.entries.has(key) ? save.entries.get(key) : null; };
  // A malloc'ed UTF-8 copy of `s` for the C++ side, which frees it; 0 for null.
  vk.newCString = function (s) {
    if (s === null || s === undefined) return 0;
    const n = lengthBytesUTF8(s) + 1;
    const p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
  };
  vk.saveRefusal = function () { return save.refusal; };

  function finished(tag, ok, error) {
    Module.ccall('vk_save_finished', null, ['number', 'number', 'string'], [tag, ok ? 1 : 0, error]);
    if (--save.underWay === 0) save.idle.splice(0).forEach(function (f) { f(); });
  }

  // Starts one write of `entries`; false when it cannot even start. Its end
  // is reported to vk_save_finished, always after this returns.
  vk.saveWrite = function (entries, tag) {
    if (save.stopped || save.error) {
      save.refusal = save.stopped || 'the storage could not be read';
      return false;
    }
    if (!save.db) {
      try {
        for (const k of Object.keys(entries)) localStorage.setItem(save.prefix + k, entries[k]);
      } catch (e) {
        save.refusal = 'the browser refused to store the data (' + failure(e) + ')';
        return false;
      }
      for (const k of Object.keys(entries)) save.entries.set(k, entries[k]);
      ++save.underWay;
      Promise.resolve().then(function () { finished(tag, true, ''); });
      return true;
    }
    let done;
    try {
      done = transaction(entries);
    } catch (e) {
      save.refusal = 'the browser refused to store the data (' + failure(e) + ')';
      return false;
    }
    for (const k of Object.keys(entries)) save.entries.set(k, entries[k]);
    ++save.underWay;
    done.then(function () { finished(tag, true, ''); }, function (e) { finished(tag, false, failure(e)); });
    return true;
  };

  // From now on nothing is written (another tab has taken the game over);
  // resolves once the writes already under way have ended.
  vk.stopSaving = function (why) {
    save.stopped = save.stopped || why;
    return new Promise(function (resolve) {
      if (save.underWay === 0) resolve();
      else save.idle.push(resolve);
    });
  };

  // With noopener the browser hands back no window, opened or not: the
  // request is all there is to report.
  vk.openTab = function (url) {
    window.open(url, '_blank', 'noopener,noreferrer');
    return true;
  };

  return vk;
})();
