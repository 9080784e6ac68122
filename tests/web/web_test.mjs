// The phone build in Debian's chromium, played the way a player's fingers
// would: real touch events at the places the game draws its objects. Served
// on 127.0.0.1 only; every request the pages make is checked.
//
// Run by tools/test.sh after tools/web.sh --build-only:
//   node --test tests/web/
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { ROOT, serve, launch, launchProcess, PHONE, outside } from './lib.mjs';

const BUILD = path.join(ROOT, 'build/web');
// Game seconds per real second: the playthrough's waits pass faster.
const SPEED = 4;

let server, browser;
const requests = [];
// Records the context's requests until the returned function is called.
const watch = (context) => {
  let on = true;
  context.on('request', (r) => on && requests.push(r.url()));
  return () => { on = false; };
};

before(async () => {
  assert.ok(fs.existsSync(path.join(BUILD, 'index.html')), 'build/web is missing: run tools/web.sh --build-only');
  server = await serve(BUILD);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.stop();
});

async function openGame(options = {}, url = server.url) {
  const context = await browser.newContext({ ...PHONE, ...options });
  context.unwatch = watch(context);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(fast(url));
  await started(page);
  return { context, page };
}

const fast = (url) => url + (url.includes('?') ? '&' : '?') + 'speed=' + SPEED;

async function started(page) {
  await page.waitForFunction(() => window.vornick && window.Module && window.Module.calledRun, null, { timeout: 20000 });
  await page.evaluate(() => window.vornick.firstFrame);
}

// The playthrough's commands, and for each "# @ NAME" mark the number of
// commands before it.
function playthrough() {
  const lines = [];
  const marks = {};
  for (const l of fs.readFileSync(path.join(ROOT, 'tests/scripts/full_game.txt'), 'utf8').split('\n')) {
    if (l.startsWith('# @ ')) marks[l.slice(4).trim()] = lines.length;
    if (l.trim() && !l.startsWith('#')) lines.push(l.trim());
  }
  return { lines, marks };
}

// Taps an object where a finger would, once the game lets a finger reach it.
async function tap(page, name) {
  const deadline = Date.now() + 3000;
  for (;;) {
    const at = await page.evaluate((n) => window.vornick.centreOf(n), name);
    if (at) {
      await page.touchscreen.tap(at.x, at.y);
      return;
    }
    if (Date.now() > deadline) throw new Error('no finger could tap ' + name);
    await page.waitForTimeout(20);
  }
}

// The stored entries of the page's site, in its IndexedDB database as the
// page keeps them: "get" an entry's text, "put" one, or list the "keys".
const entries = (page, op, key, value) => page.evaluate(([op, key, value]) => new Promise((resolve, reject) => {
  const r = indexedDB.open('vornick:' + location.pathname.replace(/[^/]*$/, ''), 1);
  r.onupgradeneeded = () => r.result.createObjectStore('entries');
  r.onerror = () => reject(r.error);
  r.onsuccess = () => {
    const tx = r.result.transaction('entries', op === 'put' ? 'readwrite' : 'readonly');
    const store = tx.objectStore('entries');
    const q = op === 'get' ? store.get(key) : op === 'keys' ? store.getAllKeys() : store.put(value, key);
    tx.oncomplete = () => {
      r.result.close();
      resolve(op === 'put' ? null : q.result ?? null);
    };
    tx.onabort = () => reject(tx.error);
  };
}), [op, key, value ?? null]);
const storedSave = async (page) => JSON.parse(await entries(page, 'get', 'vornick.save'));

// Plays driver lines: taps and waits as a player would; "save KEY VALUE" and
// "relaunch" store values the way the game does and open the page again.
async function run(page, lines) {
  const saves = {};
  for (const l of lines) {
    const [verb, arg, value] = l.split(/\s+/);
    if (verb === 'tap') await tap(page, arg);
    else if (verb === 'wait') await page.waitForTimeout((parseFloat(arg) * 1000) / SPEED);
    else if (verb === 'save') saves[arg] = Number(value);
    else if (verb === 'relaunch') {
      const saved = (await storedSave(page)) || { format: 1, values: {} };
      Object.assign(saved.values, saves);
      await entries(page, 'put', 'vornick.save', JSON.stringify(saved));
      await page.reload();
      await started(page);
    } else throw new Error('the browser tests play taps, waits, saves and relaunches only, not: ' + l);
  }
}

const visible = (page, name) => page.evaluate((n) => window.vornick.object(n).visible, name);

// The data package of the build in `dir` with the first `from` in one of
// its files (`file`, under Assets/) changed to `to`, as bytes.
function changedPackage(dir, file, from, to) {
  const meta = fs.readFileSync(path.join(dir, 'vornick.js'), 'utf8');
  const body = Buffer.from(fs.readFileSync(path.join(dir, 'vornick.data')));
  const m = new RegExp(`\\["/Assets/${file.replace(/\./g, '\\.')}",\\s*(\\d+),\\s*(\\d+)\\]`).exec(meta);
  assert.ok(m, file + ' is in the package');
  const at = body.subarray(Number(m[1]), Number(m[2])).indexOf(from);
  assert.ok(at >= 0, `${from} is in ${file}`);
  body.write(to, Number(m[1]) + at);
  return body;
}

test('the whole game by taps on a phone, reloaded mid-game and continued where it was', async () => {
  const { context, page } = await openGame();
  const { lines, marks } = playthrough();
  const leaveAt = marks['green stone held'];
  assert.ok(leaveAt > 0);
  await run(page, lines.slice(0, leaveAt));

  // Everything is saved the moment it happens: a reload loses nothing.
  const saved = await page.evaluate(() => window.vornick.saved());
  assert.equal(saved.EventStartFlug, 1);
  assert.equal(saved.ItemObjectGreen, 1);
  const audio = await page.evaluate(() => window.vornick.audio());
  assert.equal(audio.state, 'running', 'the first touch unlocks the sound');
  assert.ok(audio.clips > 10, 'every clip is synthesised');

  await page.reload();
  await started(page);
  assert.deepEqual(await page.evaluate(() => window.vornick.saved()), saved);
  assert.ok(await visible(page, 'ButtonContinue'));
  await run(page, ['tap ButtonContinue', 'wait 1.3']);
  assert.ok(await visible(page, 'box0'), 'the stone is back in the bar');
  await run(page, [...lines.slice(leaveAt), 'wait 0.2']);

  assert.ok(await visible(page, 'GameClearImg'), 'the ending screen');
  const end = await page.evaluate(() => window.vornick.saved());
  assert.equal(end.VornickClear_Flg, 1);
  for (const k of ['ItemObjectGreen', 'ItemObjectBlue', 'ItemObjectRed', 'ItemObjectBattery']) assert.equal(end[k], 3, k);

  // The review button opens the store's https address in a new tab (kept
  // off the network here: the tab's request is the only one that leaves).
  context.unwatch();
  const asked = [];
  await context.route(/^https:/, (route) => {
    asked.push(route.request().url());
    return route.abort();
  });
  await Promise.all([context.waitForEvent('page'), tap(page, 'GameClear_Review')]);
  for (const until = Date.now() + 5000; !asked.length && Date.now() < until;) await page.waitForTimeout(50);
  assert.match(asked[0] || '', /^https:\/\/play\.google\.com\/.*jp\.vornick\.escape/);
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The desktop's golden screenshots, reached by the same taps. The two
// renderers rasterise and anti-alias differently; layout and content must
// match: every 20x20 block's average colour within a few levels, and few
// pixels far apart.
// The same scenes as tests/desktop/GoldenTest.cpp, with its stand-ins.
const PICK_UP = ['tap ButtonStart', 'wait 1.4', 'tap Room1_Panel_0_cage_Button', 'wait 0.5', 'tap Item_greenStone',
                 'wait 1'];
const SAVED = ['save EventStartFlug 1'];
const CONTINUE = ['relaunch', 'tap ButtonContinue', 'wait 1.4'];
const IRON_DOOR = ['tap ArrowRight', 'tap Room1_Panel_1_Hole_Button', 'tap Room1_Panel_1_IronHole_Button'];
const GOLDENS = {
  title: ['wait 3'],
  room: ['tap ButtonStart', 'wait 1.4'],
  pickup: PICK_UP,
  hint: [...PICK_UP, 'tap Large_CloseButton', 'wait 0.5', 'tap Button_hint', 'wait 0.3', 'tap Hint_YES', 'wait 0.5'],
  selected: [...PICK_UP, 'tap Large_CloseButton', 'wait 0.5', 'tap ArrowBack', 'tap box0', 'wait 0.5'],
  'pickup-drawer': [...SAVED, 'save EventDeskLeftKey 1', ...CONTINUE, 'tap ArrowRight', 'tap Room1_Panel_1_desk_Button',
                    'tap Room1_Panel_1_DeskLeft_Button', 'tap Item_key', 'wait 1'],
  'hint-lock': [...SAVED, ...CONTINUE, 'tap ArrowRight', 'tap Room1_Panel_1_desk_Button',
                'tap Room1_Panel_1_DeskRight_Button', 'tap Button_hint', 'wait 0.3', 'tap Hint_YES', 'wait 0.5'],
  'keyhole-tunnel': [...SAVED, 'save EventPoster 1', 'save EventKeyHole 1', 'save ItemObjectKey 1', ...CONTINUE,
                     ...IRON_DOOR, 'tap box1', 'tap Room1_Panel_1_HoleKey', 'wait 0.3'],
};
// The desktop's goldens in the middle of an effect (a door swinging, a
// chain running) are left out: real time cannot stop on their exact frame.
// Measured: at most 20 levels (the title's lettering, drawn by another
// rasteriser) and 0.6% far pixels; a missing caption or picture moves a
// block by 50 levels or more.
const BLOCK = 20;
const MAX_BLOCK_DIFF = 24; // levels of 255, any channel, BLOCKxBLOCK average
const MAX_FAR_PIXELS = 0.01; // share of pixels with a channel more than 64 levels off

async function compareWithGolden(page, name) {
  const png = fs.readFileSync(path.join(ROOT, 'tests/golden', name + '.png')).toString('base64');
  return page.evaluate(async ([b64, BLOCK]) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const game = document.getElementById('game');
    const w = game.width, h = game.height;
    if (img.naturalWidth !== w || img.naturalHeight !== h) return { size: [w, h, img.naturalWidth, img.naturalHeight] };
    const pixels = (source) => {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const x = c.getContext('2d');
      x.drawImage(source, 0, 0);
      return x.getImageData(0, 0, w, h).data;
    };
    const a = pixels(game), b = pixels(img);
    let far = 0;
    for (let i = 0; i < a.length; i += 4) {
      if (Math.abs(a[i] - b[i]) > 64 || Math.abs(a[i + 1] - b[i + 1]) > 64 || Math.abs(a[i + 2] - b[i + 2]) > 64) ++far;
    }
    let block = 0, at = null;
    const B = BLOCK;
    for (let by = 0; by + B <= h; by += B) {
      for (let bx = 0; bx + B <= w; bx += B) {
        for (let ch = 0; ch < 3; ++ch) {
          let d = 0;
          for (let y = by; y < by + B; ++y) for (let x = bx; x < bx + B; ++x) d += a[(y * w + x) * 4 + ch] - b[(y * w + x) * 4 + ch];
          d = Math.abs(d) / (B * B);
          if (d > block) { block = d; at = [bx, by]; }
        }
      }
    }
    return { far: far / (w * h), block, at };
  }, [png, BLOCK]);
}

test('screens match the desktop goldens within anti-aliasing', async () => {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'vornick-web-'));
  for (const [name, script] of Object.entries(GOLDENS)) {
    const { context, page } = await openGame({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
    await run(page, script);
    // Let the last tween settle on its final frame.
    await page.waitForTimeout(300);
    const r = await compareWithGolden(page, name);
    const shot = path.join(out, name + '.web.png');
    await page.locator('#game').screenshot({ path: shot });
    assert.ok(!r.size, `${name}: canvas ${r.size} is not the golden's size`);
    assert.ok(r.block <= MAX_BLOCK_DIFF && r.far <= MAX_FAR_PIXELS,
              `${name}: block ${r.block.toFixed(1)} at ${r.at}, ${(r.far * 100).toFixed(2)}% far pixels (${shot})`);
    console.log(`# ${name}: largest block difference ${r.block.toFixed(1)}, ${(r.far * 100).toFixed(2)}% far pixels`);
    await context.close();
  }
});

test('under any path, a second visit works with no network, a new build replaces the old cache, ' +
     'and another copy of the site on the origin keeps its own save and cache', async () => {
  // Copies of the build, so that a "new build" can be made in place, served
  // under paths of their own as a static host would.
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vornick-web-'));
  const dir = path.join(root, 'games', 'vornick');
  fs.cpSync(BUILD, dir, { recursive: true });
  fs.cpSync(BUILD, path.join(root, 'games', 'vornick-beta'), { recursive: true });
  const copy = await serve(root);
  const installed = async (page) => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
  };
  try {
    const { context, page } = await openGame({}, copy.url + 'games/vornick/');
    // The first visit installs the worker, which then takes the page over.
    await installed(page);
    const first = await page.evaluate(() => caches.keys());
    assert.equal(first.length, 1);
    assert.match(first[0], /^vornick:\/games\/vornick\/:[0-9a-f]{16}$/);

    // The beta copy plays beside it: no "open in another tab", a cache of
    // its own, and not the other copy's save.
    const beta = await context.newPage();
    await beta.goto(fast(copy.url + 'games/vornick-beta/'));
    await started(beta);
    await installed(beta);
    assert.equal(await beta.locator('#tabs').count(), 0);
    // (A page in the background draws no frames: each plays in front.)
    await page.bringToFront();
    await run(page, ['tap ButtonStart', 'wait 1.4']);
    await page.waitForFunction(() => window.vornick.saved().EventStartFlug === 1);
    await beta.reload();
    await started(beta);
    assert.equal(await visible(beta, 'ButtonContinue'), false, 'the beta copy has no save');
    await beta.close();
    const betaCache = (await page.evaluate(() => caches.keys())).find((n) => n.includes('vornick-beta'));
    assert.match(betaCache || '', /^vornick:\/games\/vornick-beta\/:[0-9a-f]{16}$/);

    await context.setOffline(true);
    await page.reload();
    await started(page);
    await run(page, ['tap ButtonContinue', 'wait 1.4']);
    assert.ok(await visible(page, 'ArrowRight'), 'played offline');
    await context.setOffline(false);

    // A new build: another version, another file list.
    const sw = path.join(dir, 'sw.js');
    fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(/const VERSION = '[^']*'/, "const VERSION = 'next'"));
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    const want = [betaCache, 'vornick:/games/vornick/:next'].sort();
    let names = [];
    for (const until = Date.now() + 15000; Date.now() < until; await page.waitForTimeout(100)) {
      names = (await page.evaluate(() => caches.keys())).sort();
      if (JSON.stringify(names) === JSON.stringify(want)) break;
    }
    assert.deepEqual(names, want, 'only the new build is cached, and the beta copy keeps its cache');
    await context.close();
  } finally {
    copy.stop();
  }
});

test('the first frame\'s rasters kept from the last visit are used, and made afresh when a picture changes',
     async () => {
  // A copy of the build served without the worker, so that a picture
  // changed on disk is what the next visit loads.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vornick-web-'));
  fs.cpSync(BUILD, dir, { recursive: true });
  const copy = await serve(dir);
  const context = await browser.newContext({ ...PHONE, serviceWorkers: 'block' });
  const page = await context.newPage();
  const kept = () => page.evaluate(() => new Promise((resolve, reject) => {
    const r = indexedDB.open('vornick-rasters:' + location.pathname.replace(/[^/]*$/, ''), 1);
    r.onupgradeneeded = () => r.result.createObjectStore('rasters');
    r.onerror = () => reject(r.error);
    r.onsuccess = () => {
      const q = r.result.transaction('rasters', 'readonly').objectStore('rasters').getAllKeys();
      q.onsuccess = () => { r.result.close(); resolve(q.result); };
      q.onerror = () => reject(q.error);
    };
  }));
  const keptAll = async (n) => {
    for (const until = Date.now() + 15000; Date.now() < until; await page.waitForTimeout(100)) {
      const k = await kept();
      if (k.length === n) return k;
    }
    throw new Error('the rasters were not kept');
  };
  // The wall's colour near its light, once the title has settled.
  const wall = async () => {
    await page.waitForTimeout(2500);
    return page.evaluate(() => {
      const c = document.getElementById('game');
      return Array.from(c.getContext('2d').getImageData(Math.round(c.width * 0.1), Math.round(c.height * 0.12), 1, 1).data);
    });
  };
  try {
    await page.goto(copy.url);
    await started(page);
    const first = await page.evaluate(() => window.vornick.firstRasters());
    assert.equal(first.kept, 0);
    assert.ok(first.made >= 2, 'the title draws its wall and its vignette');
    const made = await wall();
    const ids = await keptAll(first.made);

    await page.reload();
    await started(page);
    assert.deepEqual(await page.evaluate(() => window.vornick.firstRasters()), { kept: first.made, made: 0 });
    assert.deepEqual(await wall(), made, 'a kept raster draws as the one it was made from');

    // A new build whose wall is lit green: its raster is made afresh, and
    // the one kept for the old wall is deleted.
    fs.writeFileSync(path.join(dir, 'vornick.data'), changedPackage(dir, 'Art/title_back.svg', '#2a3040', '#20c040'));
    await page.reload();
    await started(page);
    assert.deepEqual(await page.evaluate(() => window.vornick.firstRasters()), { kept: first.made - 1, made: 1 });
    const green = await wall();
    assert.ok(green[1] > made[1] + 20, `the new wall is drawn (${made} before, ${green} now)`);
    const now = await keptAll(first.made);
    assert.equal(now.filter((k) => !ids.includes(k)).length, 1, 'the old wall\'s raster is replaced');
    await context.close();
  } finally {
    copy.stop();
  }
});

test('kept rasters that never come do not hold the start up', async () => {
  for (const [what, hang] of [
    ['the worker that reads them cannot be loaded', (context) => context.route('**/kept-rasters.js', (route) =>
      route.fulfill({ status: 404, body: '' }))],
    ['the worker that reads them never answers', (context) => context.route('**/kept-rasters.js', (route) =>
      route.fulfill({ contentType: 'text/javascript', body: 'self.onmessage = function () {};' }))]]) {
    const context = await browser.newContext(PHONE);
    await hang(context);
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.vornick && window.vornick.firstRasters() !== null, null, { timeout: 10000 })
      .catch(() => assert.fail(what + ': the game did not start'));
    assert.equal((await page.evaluate(() => window.vornick.firstRasters())).kept, 0, what);
    assert.ok(await visible(page, 'ButtonStart'), what);
    await context.close();
  }
});

// A page whose localStorage holds `legacy` under the old save's name when it
// first opens, as a build before IndexedDB left it.
async function openWithLegacySave(legacy) {
  const context = await browser.newContext(PHONE);
  watch(context);
  await context.addInitScript((text) => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('vornick.save', text);
    }
  }, legacy);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.goto(fast(server.url));
  await started(page);
  return { context, page };
}

test('the save made before IndexedDB is moved over once and continued', async () => {
  const { context, page } = await openWithLegacySave('{"format":1,"values":{"EventStartFlug":1,"ItemObjectGreen":1}}');
  assert.ok(await visible(page, 'ButtonContinue'));
  assert.deepEqual(await storedSave(page), { format: 1, values: { EventStartFlug: 1, ItemObjectGreen: 1 } });
  assert.equal(await page.evaluate(() => localStorage.getItem('vornick.save')), null, 'moved, not copied');
  await page.reload();
  await started(page);
  await run(page, ['tap ButtonContinue', 'wait 1.3']);
  assert.ok(await visible(page, 'box0'), 'the stone is back in the bar');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a stored entry that is not a save is kept aside, the player is told, and the game starts fresh', async () => {
  for (const bad of ['{"format":1,"values":{"EventStartFlug":', '{"format":"1","values":{"EventStartFlug":1}}',
                     '{"format":null,"values":{}}', '{"format":[1],"values":{}}', '{"format":{},"values":{}}',
                     '[1]', 'null', '{"format":1,"values":{"EventStartFlug":"1"}}',
                     '{"format":1,"values":{"EventStartFlug":18446744073709551615}}']) {
    const { context, page } = await openWithLegacySave(bad);
    const kept = (await entries(page, 'keys')).filter((k) => k.startsWith('vornick.save.corrupt-'));
    assert.equal(kept.length, 1, bad);
    assert.equal(await entries(page, 'get', kept[0]), bad);
    assert.equal(await visible(page, 'ButtonContinue'), false, bad);
    const said = await page.locator('#notice').textContent();
    assert.match(said, /保存データが壊れていたため/, bad);
    assert.match(said, /kept as vornick\.save\.corrupt-/, bad);
    await run(page, ['tap ButtonStart', 'wait 1.4']);
    await page.waitForFunction(() => window.vornick.saved().EventStartFlug === 1);
    assert.deepEqual(await storedSave(page), { format: 1, values: { EventStartFlug: 1 } }, bad);
    assert.equal(await entries(page, 'get', kept[0]), bad, 'the copy outlives the new save');
    assert.deepEqual(page.errors, [], bad);
    await context.close();
  }
  // An entry that is not even text.
  const { context, page } = await openGame();
  await entries(page, 'put', 'vornick.save', { format: 1, values: [] });
  await page.reload();
  await started(page);
  const kept = (await entries(page, 'keys')).filter((k) => k.startsWith('vornick.save.corrupt-'));
  assert.equal(kept.length, 1);
  assert.equal(await entries(page, 'get', kept[0]), '{"format":1,"values":[]}');
  await context.close();
});

test('a storage that cannot be read is left alone and the game plays without saving, saying so', async () => {
  const { context, page } = await openGame();
  await run(page, ['tap ButtonStart', 'wait 1.4', 'tap Room1_Panel_0_cage_Button', 'tap Item_greenStone', 'wait 0.5']);
  await page.waitForFunction(() => window.vornick.saved().ItemObjectGreen === 1);
  const before = await storedSave(page);
  // Reading fails from the next load on (the page's own reads; the test's
  // reads are let through); writing still works.
  await context.addInitScript(() => {
    for (const name of ['get', 'getAll', 'getAllKeys']) {
      const real = IDBObjectStore.prototype[name];
      IDBObjectStore.prototype[name] = function (...a) {
        if (self.testReads) return real.apply(this, a);
        throw new DOMException('cannot read', 'UnknownError');
      };
    }
  });
  await page.reload();
  await started(page);
  assert.match(await page.locator('#notice').textContent(), /保存データを読み込めないため、進行状況を保存できません/);
  assert.equal(await visible(page, 'ButtonContinue'), false);
  await run(page, ['tap ButtonStart', 'wait 1.4']);
  assert.ok(await visible(page, 'StatusLine'), 'the player is told nothing is saved');
  assert.ok(await visible(page, 'ArrowRight'), 'and plays on');
  await page.evaluate(() => { self.testReads = true; });
  assert.deepEqual(await storedSave(page), before, 'the save is as it was');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a slow load shows its progress, then the game', async () => {
  const context = await browser.newContext(PHONE);
  watch(context);
  await context.route('**/vornick.data', async (route) => {
    await new Promise((r) => setTimeout(r, 1200));
    await route.continue();
  });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.locator('#loading').waitFor({ state: 'visible', timeout: 5000 });
  await started(page);
  assert.equal(await page.locator('#loading').isVisible(), false);
  assert.ok(await visible(page, 'ButtonStart'));
  await context.close();
});

test('a broken scene or sound file is a clear message on the page', async () => {
  for (const [file, from, to, what] of [
    // Not JSON: the scene cannot be read.
    ['Scene/scene.json', '{', 'X', /ゲームのデータが壊れています/],
    // JSON, with a wave no clip can have: found when the clips are read,
    // after the first frame.
    ['Audio/clips.json', '"square"', '"squarX"', /効果音のデータが壊れています/]]) {
    const context = await browser.newContext(PHONE);
    watch(context);
    const data = changedPackage(BUILD, file, from, to);
    await context.route('**/vornick.data', (route) => route.fulfill({ body: data, contentType: 'application/octet-stream' }));
    const page = await context.newPage();
    await page.goto(server.url);
    await page.locator('#error').waitFor({ state: 'visible', timeout: 20000 });
    assert.match(await page.locator('#error .what').textContent(), what);
    assert.match(await page.locator('#error .detail').textContent(), new RegExp(file.replace('.', '\\.')));
    await context.close();
  }
});

test('one touch is one tap; the page neither scrolls, zooms nor selects', async () => {
  const { context, page } = await openGame();
  await run(page, ['tap ButtonStart', 'wait 1.4']);
  const x0 = (await page.evaluate(() => window.vornick.object('ViewStrip'))).x;
  await run(page, ['tap ArrowRight', 'wait 1']);
  const x1 = (await page.evaluate(() => window.vornick.object('ViewStrip'))).x;
  assert.equal(x0 - x1, 1000, 'one view to the right, not two');
  // A screen reader is told the new place.
  await page.waitForFunction(() => /最初の部屋・机のある壁/.test(document.getElementById('live').textContent), null,
                             { timeout: 5000 });
  // A keyboard's left arrow taps the left arrow.
  await page.keyboard.press('ArrowLeft');
  await page.waitForTimeout(1000 / SPEED);
  assert.equal((await page.evaluate(() => window.vornick.object('ViewStrip'))).x, x0);
  const style = await page.evaluate(() => {
    const s = getComputedStyle(document.body);
    return [s.touchAction, s.userSelect || s.webkitUserSelect, document.scrollingElement.scrollHeight <= innerHeight];
  });
  assert.deepEqual(style, ['none', 'none', true]);
  // Hidden, the page's sound sleeps; shown again, it wakes.
  const soundWhen = (state) => page.evaluate((s) => {
    Object.defineProperty(document, 'visibilityState', { value: s, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    return new Promise((r) => setTimeout(r, 200)).then(() => window.vornick.audio().state);
  }, state);
  assert.equal(await soundWhen('hidden'), 'suspended');
  assert.equal(await soundWhen('visible'), 'running');
  // The canvas has the screen's device pixels: art is drawn at 3 pixels a point.
  assert.deepEqual(await page.evaluate(() => [game.width, game.height]), [390 * 3, 844 * 3]);
  const meta = await page.evaluate(() => document.querySelector('meta[name=viewport]').content);
  assert.match(meta, /user-scalable=no/);
  assert.match(meta, /viewport-fit=cover/);
  await context.close();
});

// Keeps the canvas's pixels in the page under `name`, once no frame waits
// for its rasters and the last one has reached the screen.
const keepPixels = (page, name) => page.evaluate(async (name) => {
  while (window.vornick.framePending()) await new Promise((r) => setTimeout(r, 20));
  await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const c = document.getElementById('game');
  (window.kept = window.kept || {})[name] = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
}, name);
// How many pixels differ between two kept canvases by more than rounding
// (the same drawing clipped or not can come out a level apart).
const pixelsApart = (page, a, b) => page.evaluate(([a, b]) => {
  const x = window.kept[a], y = window.kept[b];
  if (x.length !== y.length) return Infinity;
  let n = 0;
  for (let i = 0; i < x.length; i += 4) {
    if (Math.abs(x[i] - y[i]) > 2 || Math.abs(x[i + 1] - y[i + 1]) > 2 || Math.abs(x[i + 2] - y[i + 2]) > 2) ++n;
  }
  return n;
}, [a, b]);
const paintedWhole = async (page, name) => {
  await page.evaluate(() => window.vornick.repaintWhole());
  await keepPixels(page, name);
};

test('a screen painted only where it changed is the screen painted whole', async () => {
  const { context, page } = await openGame();
  // The title's slide and fades, a new game's fade, a step with the arrow's
  // pulse, a close-up opened and left: each settled screen, painted frame by
  // frame where it changed, is the same as painted whole.
  for (const [where, script] of [['title', ['wait 3']], ['room', ['tap ButtonStart', 'wait 2']],
                                 ['step', ['tap ArrowRight', 'wait 1']],
                                 ['close-up', ['tap Room1_Panel_1_desk_Button', 'wait 1']],
                                 ['back', ['tap ArrowBack', 'wait 1']]]) {
    await run(page, script);
    await keepPixels(page, 'parts');
    await paintedWhole(page, 'whole');
    assert.equal(await pixelsApart(page, 'parts', 'whole'), 0, where);
  }
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a frame waiting for its rasters keeps the last one on screen, takes taps meanwhile, and is painted complete',
     async () => {
  const { context, page } = await openGame();
  await run(page, ['tap ButtonStart', 'wait 2']);
  const x0 = (await page.evaluate(() => window.vornick.object('ViewStrip'))).x;
  await keepPixels(page, 'view 0');
  // The next view's pictures are new: its frame waits while they are held back.
  await page.evaluate(() => window.vornick.holdRasters(true));
  await tap(page, 'ArrowRight');
  await page.waitForTimeout(300);
  assert.ok(await page.evaluate(() => window.vornick.framePending()), 'the step waits for its rasters');
  await page.evaluate(() => window.kept['waiting'] = document.getElementById('game').getContext('2d')
    .getImageData(0, 0, game.width, game.height).data);
  assert.equal(await pixelsApart(page, 'view 0', 'waiting'), 0, 'the last frame stays on screen');
  // A tap while the frame waits is not lost.
  await tap(page, 'ArrowRight');
  await page.waitForTimeout(300);
  await page.evaluate(() => window.vornick.holdRasters(false));
  await keepPixels(page, 'view 2');
  assert.equal((await page.evaluate(() => window.vornick.object('ViewStrip'))).x, x0 - 2000, 'two steps');
  assert.ok(await pixelsApart(page, 'view 0', 'view 2') > 0.3 * 390 * 844 * 9, 'the new view is on screen');
  await paintedWhole(page, 'whole');
  assert.equal(await pixelsApart(page, 'view 2', 'whole'), 0, 'painted complete');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a quiet page lets its sound sleep, and the next touch wakes it', async () => {
  const { context, page } = await openGame({}, server.url + '?quiet=0.3');
  const asleep = () => page.waitForFunction(() => {
    const a = window.vornick.audio();
    return a.asleep && a.state === 'suspended';
  }, null, { timeout: 10000 });
  const awake = () => page.waitForFunction(() => {
    const a = window.vornick.audio();
    return !a.asleep && a.state === 'running';
  }, null, { timeout: 10000 });
  // Untouched, the title has no audio context at all: a running one costs a
  // share of a core wherever the browser lets it start.
  await page.waitForTimeout(500);
  assert.equal((await page.evaluate(() => window.vornick.audio())).state, 'none');
  await run(page, ['tap ButtonStart', 'wait 1.4']);
  await asleep();
  // A finger's press wakes it, before the release that plays the tap's sound.
  const at = await page.evaluate(() => window.vornick.centreOf('ArrowRight'));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at.x, y: at.y }] });
  await awake();
  assert.equal((await page.evaluate(() => window.vornick.audio())).voices, 0, 'woken by the press, not a play');
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  // Quiet again, it sleeps again; hidden and shown, it is awake.
  await asleep();
  await page.evaluate(() => {
    for (const s of ['hidden', 'visible']) {
      Object.defineProperty(document, 'visibilityState', { value: s, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }
  });
  await page.waitForFunction(() => window.vornick.audio().state === 'running', null, { timeout: 10000 });
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a save whose transaction fails stays pending, says so on screen, and is written by the next one', async () => {
  const { context, page } = await openGame();
  // Storage full: every transaction the page starts fails when it would
  // commit, and the page hears of it afterwards.
  await page.evaluate(() => {
    window.realCommit = IDBTransaction.prototype.commit;
    IDBTransaction.prototype.commit = function () { this.abort(); };
  });
  const said = [];
  page.on('console', (m) => said.push(m.text()));
  await run(page, ['tap ButtonStart', 'wait 1.4']);
  assert.ok(said.some((t) => /could not save to .*aborted/.test(t)), 'the failure came back from the transaction');
  assert.equal(await storedSave(page), null, 'nothing could be written');
  assert.deepEqual(await page.evaluate(() => window.vornick.saved()), {}, 'nothing counts as saved');
  assert.ok(await visible(page, 'StatusLine'), 'the player is told');
  // Room again: the next save writes what was pending too.
  await page.evaluate(() => { IDBTransaction.prototype.commit = window.realCommit; });
  await run(page, ['tap Room1_Panel_0_cage_Button', 'wait 0.5', 'tap Item_greenStone', 'wait 0.5']);
  assert.deepEqual(await storedSave(page), { format: 1, values: { EventStartFlug: 1, ItemObjectGreen: 1 } });
  assert.equal(await visible(page, 'StatusLine'), false);
  await context.close();
});

test('a second tab says the game is open in another; taking over stops the first and reads the save afresh',
     async () => {
  const { context, page: first } = await openGame();
  const second = await context.newPage();
  const errors = [];
  second.on('pageerror', (e) => errors.push(e.message));
  await second.goto(fast(server.url));
  const asked = second.locator('#tabs');
  await asked.waitFor({ state: 'visible' });
  assert.match(await asked.textContent(), /このゲームは別のタブで開かれています/);
  assert.equal(await second.evaluate(() => Boolean(window.Module.calledRun)), false, 'the second tab waits');
  // The first tab saves after the second has opened: the second must see it.
  // (A page in the background draws no frames: each plays in front.)
  await first.bringToFront();
  await run(first, ['tap ButtonStart', 'wait 1.4', 'tap Room1_Panel_0_cage_Button', 'tap Item_greenStone', 'wait 0.5']);
  await first.waitForFunction(() => window.vornick.saved().ItemObjectGreen === 1);
  await second.bringToFront();
  await second.locator('#tabs button').tap();
  await started(second);
  assert.equal(await asked.isVisible(), false);
  assert.ok(await visible(second, 'ButtonContinue'), 'the save is read afresh');
  const told = first.locator('#tabs');
  await told.waitFor({ state: 'visible' });
  assert.match(await told.textContent(), /このタブでは進行状況を保存しません/);
  assert.equal(await first.evaluate(() => window.Module.vk.saveWrite({ 'vornick.save': '{}' }, 0)), false,
               'the first tab writes no more');
  await run(second, ['tap ButtonContinue', 'wait 1.3']);
  assert.ok(await visible(second, 'box0'), 'the stone is back in the bar');
  assert.deepEqual(await storedSave(second), { format: 1, values: { EventStartFlug: 1, ItemObjectGreen: 1 } });
  assert.deepEqual([...first.errors, ...errors], []);
  await context.close();
});

test('the back gesture closes what is open, opens the home dialog in a room, and leaves only from the title',
     async () => {
  const { context, page } = await openGame();
  const back = async () => {
    await page.goBack();
    await page.waitForTimeout(600 / SPEED);
  };
  const game = page.url();
  await run(page, ['tap ButtonStart']);
  await page.waitForFunction(() => window.vornick.centreOf('Button_home') !== null);
  await back();
  assert.ok(await visible(page, 'Home_NO'), 'in a room, back asks whether to go home');
  await back();
  assert.equal(await visible(page, 'Home_NO'), false, 'and back again closes the question');
  await run(page, ['tap Room1_Panel_0_cage_Button', 'wait 0.5']);
  assert.notEqual((await page.evaluate(() => window.vornick.object('ViewStrip'))).y, 0);
  await back();
  assert.equal((await page.evaluate(() => window.vornick.object('ViewStrip'))).y, 0, 'back leaves the close-up');
  assert.equal(page.url(), game);
  await run(page, ['tap Button_home', 'wait 0.3', 'tap Home_YES', 'wait 1.5']);
  assert.ok(await visible(page, 'ButtonStart'), 'on the title');
  await page.goBack();
  await page.waitForURL('about:blank');
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('a save whose transaction has completed is there after the browser process is killed', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vornick-profile-'));
  const open = async () => {
    const b = await launchProcess(profile);
    const context = b.browser.contexts()[0];
    watch(context);
    const page = await context.newPage();
    await page.goto(fast(server.url));
    await started(page);
    return { ...b, page };
  };
  // A mouse's clicks, where a finger would tap (this browser has no touch).
  const click = async (page, name) => {
    await page.waitForFunction((n) => window.vornick.centreOf(n) !== null, name, { timeout: 3000 });
    const at = await page.evaluate((n) => window.vornick.centreOf(n), name);
    await page.mouse.click(at.x, at.y);
  };
  try {
    const a = await open();
    await click(a.page, 'ButtonStart');
    await a.page.waitForFunction(() => window.vornick.saved().EventStartFlug === 1);
    await click(a.page, 'Room1_Panel_0_cage_Button');
    await click(a.page, 'Item_greenStone');
    // Killed the moment the page says the tap's save has completed.
    await a.page.waitForFunction(() => window.vornick.saved().ItemObjectGreen === 1, null, { polling: 'raf' });
    await a.kill();

    const b = await open();
    assert.deepEqual(await b.page.evaluate(() => window.vornick.saved()), { EventStartFlug: 1, ItemObjectGreen: 1 });
    assert.ok(await visible(b.page, 'ButtonContinue'));
    await b.kill();
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('installable: the manifest, its icons and the worker', async () => {
  const { context, page } = await openGame();
  const m = await page.evaluate(async () => {
    const href = document.querySelector('link[rel=manifest]').href;
    const manifest = await (await fetch(href)).json();
    const icons = await Promise.all(manifest.icons.map(async (i) => {
      const img = new Image();
      img.src = new URL(i.src, href).href;
      await img.decode();
      return { sizes: i.sizes, purpose: i.purpose, real: img.naturalWidth + 'x' + img.naturalHeight };
    }));
    return { manifest, icons };
  });
  assert.equal(m.manifest.display, 'standalone');
  assert.equal(m.manifest.orientation, 'portrait');
  assert.equal(m.manifest.short_name, 'ヴォルニック');
  assert.match(m.manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.equal(m.manifest.start_url, './');
  for (const i of m.icons) assert.equal(i.real, i.sizes, i.sizes);
  assert.deepEqual(m.icons.map((i) => i.sizes + ' ' + i.purpose).sort(),
                   ['192x192 any', '512x512 any', '512x512 maskable']);
  await context.close();
});

test('the game keeps inside the safe area', async () => {
  const { context, page } = await openGame();
  const before = await page.evaluate(() => window.vornick.centreOf('ButtonStart'));
  // A notch of 40 CSS pixels at the top.
  await page.addStyleTag({ content: '#safe-area { padding: 40px 0 0 0 !important; }' });
  await page.evaluate(() => window.dispatchEvent(new Event('resize')));
  await page.waitForTimeout(100);
  const after = await page.evaluate(() => window.vornick.centreOf('ButtonStart'));
  // 390 wide fits the 9:16 screen in 693 of the 844 - 40 pixels left: it
  // moves down by half the notch.
  assert.ok(Math.abs(after.y - before.y - 20) <= 1, `moved ${after.y - before.y}`);
  assert.equal(after.x, before.x);
  await context.close();
});

// Each screen shape, in one page resized from one to the next: the share of
// the canvas in flat bands at its edges (whole rows or columns of one
// colour, as a letterbox's bars are), and the sizes the engine reports for
// what is on screen, in CSS px.
const PORTRAIT = [[360, 800], [390, 844], [430, 932], [375, 667], [820, 1180]];
const MAX_FLAT = 0.03;
const MIN_TEXT = 12;
const MIN_TOUCH = 44; // on a 375 px wide phone or larger; 360 px wide phones get the same design units

async function resize(page, width, height) {
  await page.setViewportSize({ width, height });
  await page.evaluate(() => window.dispatchEvent(new Event('resize')));
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

const flatShare = (page) => page.evaluate(() => {
  const c = document.getElementById('game');
  const w = c.width, h = c.height;
  const d = c.getContext('2d').getImageData(0, 0, w, h).data;
  const near = (i, j) => Math.abs(d[i] - d[j]) <= 3 && Math.abs(d[i + 1] - d[j + 1]) <= 3 && Math.abs(d[i + 2] - d[j + 2]) <= 3;
  const rowFlat = (y) => { for (let x = 1; x < w; ++x) if (!near((y * w + x) * 4, y * w * 4)) return false; return true; };
  const colFlat = (x) => { for (let y = 1; y < h; ++y) if (!near((y * w + x) * 4, x * 4)) return false; return true; };
  let top = 0, bottom = 0, left = 0, right = 0;
  while (top < h && rowFlat(top)) ++top;
  while (bottom < h - top && rowFlat(h - 1 - bottom)) ++bottom;
  while (left < w && colFlat(left)) ++left;
  while (right < w - left && colFlat(w - 1 - right)) ++right;
  return ((top + bottom) * w + (left + right) * h) / (w * h);
});

async function checkSizes(page, where) {
  for (const [w, h] of PORTRAIT) {
    await resize(page, w, h);
    const s = await page.evaluate(() => window.vornick.sizes());
    for (const l of s.labels) assert.ok(l.size >= MIN_TEXT - 0.01, `${where} at ${w}x${h}: ${l.name} "${l.text}" is ${l.size.toFixed(1)} px`);
    if (w < 375) continue;
    for (const r of s.touch) {
      assert.ok(Math.min(r.w, r.h) >= MIN_TOUCH - 0.01,
                `${where} at ${w}x${h}: ${r.name} takes taps in ${r.w.toFixed(1)}x${r.h.toFixed(1)} px`);
    }
  }
}

test('every screen shape is filled to its edges, legible and easy to tap; a phone turned sideways is asked to turn back', async () => {
  const { context, page } = await openGame({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 });
  await run(page, ['wait 3']);
  const flat = async (where, shapes) => {
    for (const [w, h] of shapes) {
      await resize(page, w, h);
      const f = await flatShare(page);
      assert.ok(f <= MAX_FLAT, `${where} at ${w}x${h}: ${(f * 100).toFixed(1)}% of the screen in flat bands`);
      const design = (await page.evaluate(() => window.vornick.sizes())).design;
      // The design area keeps its proportions, centred.
      assert.ok(Math.abs(design.w / design.h - 900 / 1600) < 0.01, `${where} at ${w}x${h}: ${design.w}x${design.h}`);
      assert.ok(Math.abs(design.x + design.w / 2 - w / 2) <= 1, `${where} at ${w}x${h}: off centre`);
    }
  };
  // A tablet on its side shows the game at full height, the sides drawn.
  await flat('title', [...PORTRAIT, [1180, 820]]);
  await checkSizes(page, 'title');
  await run(page, ['tap ButtonStart', 'wait 1.4']);
  await flat('room 1', [...PORTRAIT, [1180, 820]]);

  // A phone on its side: the turn screen covers the game and takes the
  // touches; turned back, the game is as it was.
  await resize(page, 844, 390);
  const turn = await page.evaluate(() => {
    const t = document.getElementById('turn');
    const r = t.getBoundingClientRect();
    return { shown: getComputedStyle(t).display !== 'none', w: r.width, h: r.height, text: t.textContent,
             top: document.elementFromPoint(422, 195) === t || t.contains(document.elementFromPoint(422, 195)) };
  });
  assert.ok(turn.shown && turn.w >= 844 && turn.h >= 390 && turn.top, JSON.stringify(turn));
  assert.match(turn.text, /縦向き/);
  const before = await page.evaluate(() => [window.vornick.object('ViewStrip'), window.vornick.saved()]);
  await page.touchscreen.tap(800, 195);
  await resize(page, 390, 844);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display), 'none');
  assert.deepEqual(await page.evaluate(() => [window.vornick.object('ViewStrip'), window.vornick.saved()]), before);

  // Views and close-ups of both rooms, the item close-up and the hint
  // dialog, opened by taps, each measured at every portrait shape.
  const screens = [
    ['view 0'], ['Room1_Panel_0_hint1_Button'], ['Room1_Panel_0_hint2_Button'], ['Room1_Panel_0_cage_Button'],
    ['Room1_Panel_0_cage_Button', 'Item_greenStone', '!Large_CloseButton'],
    ['>ArrowRight'], ['Room1_Panel_1_desk_Button'], ['Room1_Panel_1_desk_Button', 'Room1_Panel_1_DeskHint_Button'],
    ['Room1_Panel_1_desk_Button', 'Room1_Panel_1_DeskLeft_Button'],
    ['Room1_Panel_1_desk_Button', 'Room1_Panel_1_DeskRight_Button'], ['Room1_Panel_1_Hole_Button'],
    ['>ArrowRight'], ['Room1_Panel_2_Hint_Button'], ['Room1_Panel_2_DoorPanel_Button'], ['Room1_Panel_2_BBox_Button'],
    ['>ArrowRight'], ['Room1_Panel_3_hint1_Button'], ['Room1_Panel_3_hint2_Button'], ['Room1_Panel_3_Box_Button'],
    ['Button_hint', 'Hint_YES', '!HintMassag_CloeseButton'],
  ];
  const measure = async (taps) => {
    let backs = 0, closer = null;
    for (const t of taps) {
      if (t.startsWith('>')) await tap(page, t.slice(1));
      else if (t.startsWith('!')) closer = t.slice(1);
      else if (t !== 'view 0') {
        await tap(page, t);
        ++backs;
      }
      await page.waitForTimeout(500 / SPEED);
    }
    await checkSizes(page, taps.join(' > '));
    await resize(page, 390, 844);
    if (closer) {
      await tap(page, closer);
      await page.waitForTimeout(500 / SPEED);
      --backs;
    }
    if (taps[0] === 'Button_hint') return;
    for (; backs > 0; --backs) await tap(page, 'ArrowBack');
  };
  for (const taps of screens) await measure(taps);

  // Room 2, every lock solved, through the tunnel by taps.
  const solved = ['EventStartFlug', 'EventPoster', 'EventDeskLeftKey', 'EventDeskRightKey', 'EventKeyHole', 'EventCircleBox',
                  'EventWallBox'].map((k) => 'save ' + k + ' 1');
  for (const k of ['Green', 'Key', 'Spana', 'Totte', 'Battery', 'Driver', 'Red', 'Blue']) solved.push('save ItemObject' + k + ' 3');
  await run(page, [...solved, 'relaunch', 'tap ButtonContinue', 'wait 2', 'tap ArrowRight', 'tap Room1_Panel_1_Hole_Button',
                   'tap Room1_Panel_1_IronHole_Button', 'tap Room1_Panel_1_HoleKey_open', 'wait 4.2']);
  assert.equal((await page.evaluate(() => window.vornick.object('ViewStrip'))).x, -5000, 'room 2, view 0');
  for (const taps of [['view 0'], ['Room2_Panel0_Box_Button'], ['>ArrowRight'], ['Room2_Panel1_wallbox_Button'],
                      ['Room2_Panel1_hint_Button'], ['>ArrowRight'], ['Room2_Panel2_hint1_Button'], ['>ArrowRight'],
                      ['Room2_Panel3_Pipe_Button']]) await measure(taps);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('no page asked for anything outside 127.0.0.1', () => {
  assert.ok(requests.length > 10);
  assert.deepEqual(outside(requests), []);
});
