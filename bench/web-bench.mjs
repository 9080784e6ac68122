// The browser build's figures, in headless Debian chromium as a phone
// (390x844 at DPR 3): download size gzipped against its budgets, load to
// first frame with the files cached, the game's step and draw during the
// new-game fade, the page's memory, and the same phone with its CPU slowed
// 4x: first frame, long tasks and blocking time; then Lighthouse's scores.
// A benchmark, not a test: it prints what it measured and which budgets are
// met.
//
//   tools/web.sh --build-only && (cd tests/web && npm ci) && (cd bench && npm ci) && node bench/web-bench.mjs [RUNS]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { ROOT, serve, launch, PHONE, chromiumPath } from '../tests/web/lib.mjs';

const BUILD = path.join(ROOT, 'build/web');
const RUNS = Number(process.argv[2] || 7);

const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(BUILD, f)), { level: 9 }).length;
const kb = (n) => (n / 1024).toFixed(1) + ' KB';
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

// The moment of the page's first frame, asked over CDP with Runtime.evaluate
// and no more: Playwright's waitForFunction puts a script of its own into
// the page first, about 35 ms of a 4x-slowed page thread in the middle of
// the load, which a player's phone never runs.
async function firstFrameOf(cdp, timeout = 30000) {
  for (const until = Date.now() + timeout; Date.now() < until; await new Promise((r) => setTimeout(r, 20))) {
    const r = await cdp.send('Runtime.evaluate', { expression: 'window.vornick ? window.vornick.firstFrame : null',
                                                   awaitPromise: true, returnByValue: true }).catch(() => null);
    if (r && r.result && typeof r.result.value === 'number') return r.result.value;
  }
  throw new Error('no first frame in ' + timeout + ' ms');
}

const rows = [];
function row(what, value, budget, met) {
  rows.push([what, value, budget || '', budget ? (met ? 'met' : 'NOT met') : '']);
}

const code = ['vornick.wasm', 'vornick.js', 'page.js', 'kept-rasters.js', 'sw.js', 'index.html', 'page.css'];
const codeSize = code.reduce((n, f) => n + gz(f), 0);
row('wasm + js + page, gzipped', kb(codeSize), '400 KB', codeSize <= 400 * 1024);
const font = fs.statSync(path.join(BUILD, 'fonts/vornick-jp.woff2')).size;
row('font subset (WOFF2)', kb(font), '300 KB', font <= 300 * 1024);
row('scene, art and sound recipes, gzipped', kb(gz('vornick.data')));

// First visits on the phone with its CPU slowed 4x, each in a context of
// its own (no cache, no service worker): the first frame after navigation.
async function firstVisits(browser, url, n) {
  const frames = [];
  for (let i = 0; i < n; ++i) {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.goto(url);
    frames.push(await firstFrameOf(cdp));
    await context.close();
  }
  return frames;
}

// The phone with its CPU slowed 4x (what Lighthouse's mobile preset stands
// for). A first visit (no cache, no service worker): the first frame after
// navigation, then every main-thread task over 50 ms in the 10 s after it
// and while the player starts, steps to new views and opens a close-up, and
// the blocking time (the sum over tasks of what passes 50 ms) in those 10 s.
// Then a visit with every file cached: the first frame again. The save's
// reading and whatever claims the game for this tab happen before the first
// frame, so they count in it.
async function slowPhone(browser, url) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.addInitScript(() => {
    window.__longTasks = [];
    new PerformanceObserver((l) => {
      for (const e of l.getEntries()) window.__longTasks.push({ start: e.startTime, ms: e.duration });
    }).observe({ type: 'longtask', buffered: true });
  });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  const firstFrame = () => firstFrameOf(cdp);
  const tasks = (from, to) => page.evaluate(([a, b]) => window.__longTasks.filter((t) => t.start >= a && t.start < b), [from, to]);
  const tap = async (name) => {
    const at = await page.evaluate((n) => window.vornick.centreOf(n), name);
    if (!at) throw new Error('nothing to tap: ' + name);
    await page.touchscreen.tap(at.x, at.y);
  };
  await page.goto(url);
  const first = await firstFrame();
  await page.waitForTimeout(10000);
  const after = await tasks(first, first + 10000);
  const blocking = after.reduce((n, t) => n + Math.max(0, t.ms - 50), 0);
  const longest = (xs) => xs.reduce((m, t) => Math.max(m, t.ms), 0);
  // Filled in at the end, with four more first visits: one is a poor
  // sample of a figure this noisy.
  const firstRow = rows.length;
  row('4x CPU, first visit: navigation to first frame');
  row('4x CPU, first visit: longest task in the 10 s after the first frame', longest(after).toFixed(0) + ' ms (' +
      after.length + ' over 50 ms)', '50 ms', after.length === 0);
  row('4x CPU, first visit: blocking time in those 10 s', blocking.toFixed(0) + ' ms', '200 ms', blocking <= 200);
  // Play: start, three steps to new views, a close-up opened and left.
  const t0 = await page.evaluate(() => performance.now());
  await tap('ButtonStart');
  await page.waitForTimeout(2500);
  for (let i = 0; i < 3; ++i) {
    await tap('ArrowRight');
    await page.waitForTimeout(1500);
  }
  await tap('ArrowRight');
  await page.waitForTimeout(1500);
  await tap('Room1_Panel_0_cage_Button');
  await page.waitForTimeout(1500);
  await tap('ArrowBack');
  await page.waitForTimeout(1500);
  const play = await tasks(t0, Infinity);
  row('4x CPU, first visit: longest task while starting, stepping and opening a close-up',
      longest(play).toFixed(0) + ' ms (' + play.length + ' over 50 ms)', '50 ms', play.length === 0);
  // Cached: the service worker has every file.
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 })
    .catch(() => page.reload());
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
  const cached = [];
  const steps = {};
  for (let i = 0; i < 5; ++i) {
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.reload();
    cached.push(await firstFrame());
    // The page's marks on the way: the tab's lock, the game's code run, the
    // save read, the runtime started, the scene loaded, the first frame
    // planned with the pictures it still lacked decoded, the first frame.
    const marks = await page.evaluate(() => performance.getEntriesByType('mark')
      .filter((m) => m.name.startsWith('vornick-')).map((m) => [m.name.slice(8), m.startTime]));
    for (const [name, at] of marks) (steps[name] = steps[name] || []).push(at);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  }
  const c = median(cached);
  row('4x CPU, cached visit: navigation to first frame (median of 5)', c.toFixed(0) + ' ms', '300 ms', c <= 300);
  row('4x CPU, cached visit: its steps (medians, ms after navigation)', Object.entries(steps)
    .map(([name, ats]) => [name, median(ats)]).sort((a, b) => a[1] - b[1])
    .map(([name, at]) => name + ' ' + at.toFixed(0)).join(', '));
  // The same cached visit opened from another page, as a returning player
  // opens it (a new tab, the home screen), rather than reloaded over the
  // running game, whose last frame and teardown a reload waits for.
  const fresh = [];
  for (let i = 0; i < 5; ++i) {
    await page.goto('about:blank');
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.goto(url);
    fresh.push(await firstFrame());
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  }
  const f = median(fresh);
  row('4x CPU, cached visit opened from another page: navigation to first frame (median of 5)', f.toFixed(0) + ' ms',
      '300 ms', f <= 300);
  await context.close();
  const firsts = [first, ...await firstVisits(browser, url, 4)];
  const fm = median(firsts);
  rows[firstRow] = ['4x CPU, first visit: navigation to first frame (median of 5)',
                    fm.toFixed(0) + ' ms (' + Math.min(...firsts).toFixed(0) + '-' + Math.max(...firsts).toFixed(0) + ')',
                    '700 ms', fm <= 700 ? 'met' : 'NOT met'];
}

// Lighthouse 12.2.3's mobile preset (bench/package.json; `npm ci` in bench/)
// on a first visit, with simulated and with devtools throttling; its
// chromium is Debian's.
async function lighthouse(url, method) {
  const bin = path.join(ROOT, 'bench/node_modules/.bin/lighthouse');
  if (!fs.existsSync(bin)) {
    row(`Lighthouse (${method} throttling)`, 'not run: (cd bench && npm ci)');
    return;
  }
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'vornick-lh-')), 'report.json');
  const flags = ['--headless=new', '--disable-gpu', ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])];
  const r = spawnSync(bin, [url, '--quiet', '--throttling-method=' + method, '--output=json', '--output-path=' + out,
                            '--chrome-flags=' + flags.join(' ')],
                      { env: { ...process.env, CHROME_PATH: chromiumPath() }, encoding: 'utf8', timeout: 240000 });
  if (r.status !== 0 || !fs.existsSync(out)) {
    row(`Lighthouse (${method} throttling)`, 'failed: ' + String(r.stderr).trim().split('\n').pop());
    return;
  }
  const report = JSON.parse(fs.readFileSync(out, 'utf8'));
  const score = (c) => Math.round((report.categories[c].score || 0) * 100);
  const a = report.audits;
  const perf = score('performance'), access = score('accessibility');
  row(`Lighthouse (${method} throttling): performance`, perf + ' (FCP ' + a['first-contentful-paint'].displayValue +
      ', LCP ' + a['largest-contentful-paint'].displayValue + ', TBT ' + a['total-blocking-time'].displayValue +
      ', SI ' + a['speed-index'].displayValue + ')', '90', perf >= 90);
  // Lighthouse's measure of this machine's speed at the time (its 4x stands
  // for a mid-range phone on a fast desktop): the figures above move with it.
  row(`Lighthouse (${method} throttling): this machine's benchmark index`, String(report.environment.benchmarkIndex));
  row(`Lighthouse (${method} throttling): accessibility / SEO / best practices`,
      access + ' / ' + score('seo') + ' / ' + score('best-practices'), '90 accessibility', access >= 90);
}

const server = await serve(BUILD);
const browser = await launch();
try {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const pageCdp = await context.newCDPSession(page);
  const ready = () => firstFrameOf(pageCdp, 20000);
  await page.goto(server.url);
  await ready();
  // The service worker has the files from now on.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });

  const loads = [];
  for (let i = 0; i < RUNS; ++i) {
    await page.reload();
    loads.push(await ready());
  }
  const load = median(loads);
  row(`load to first frame, files cached (median of ${RUNS})`, load.toFixed(0) + ' ms', '300 ms', load <= 300);

  // The title's animations and the subtitle's fade-in (1.2 s to 2 s after
  // the start): each step draws the whole 1170x2532 canvas.
  await page.evaluate(() => window.vornick.tickTimes());
  await page.waitForTimeout(3500);
  const title = await page.evaluate(() => window.vornick.tickTimes());
  row(`step and draw during the title's fade-in (${title.length} frames), median / 95th percentile`,
      median(title).toFixed(2) + ' / ' + pct(title, 0.95).toFixed(2) + ' ms', '16.7 ms', pct(title, 0.95) <= 16.7);

  // The new-game fade through black.
  const at = await page.evaluate(() => window.vornick.centreOf('ButtonStart'));
  await page.touchscreen.tap(at.x, at.y);
  await page.waitForTimeout(1500);
  const ticks = await page.evaluate(() => window.vornick.tickTimes());
  row(`step and draw during the new-game fade (${ticks.length} frames), median / 95th percentile`,
      median(ticks).toFixed(2) + ' / ' + pct(ticks, 0.95).toFixed(2) + ' ms', '16.7 ms', pct(ticks, 0.95) <= 16.7);

  // Idle: nothing moves, so nothing runs.
  await page.waitForTimeout(500);
  await page.evaluate(() => window.vornick.tickTimes());
  await page.waitForTimeout(3000);
  const idle = await page.evaluate(() => window.vornick.tickTimes());
  row('game steps in 3 s on a still screen', String(idle.length), '0', idle.length === 0);

  const cdp = pageCdp;
  await cdp.send('Performance.enable');
  const metrics = Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const wasm = (await page.evaluate(() => window.vornick.memory())).wasm;
  row('page memory: JS heap used / wasm memory', kb(metrics.JSHeapUsedSize) + ' / ' + kb(wasm));
  await context.close();

  await slowPhone(browser, server.url);
  for (const method of ['simulate', 'devtools']) await lighthouse(server.url, method);
} finally {
  await browser.close();
  server.stop();
}

const widths = [0, 1, 2, 3].map((i) => Math.max(...rows.map((r) => r[i].length)));
for (const r of rows) console.log(r.map((c, i) => c.padEnd(widths[i])).join('  ').trimEnd());
