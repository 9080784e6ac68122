// The browser build's figures, in headless Debian chromium as a phone
// (390x844 at DPR 3): download size gzipped against its budgets, load to
// first frame with the files cached, the game's step and draw during the
// new-game fade, and the page's memory. A benchmark, not a test: it prints
// what it measured and which budgets are met.
//
//   tools/web.sh --build-only && (cd tests/web && npm ci) && node bench/web-bench.mjs [RUNS]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { ROOT, serve, launch, PHONE } from '../tests/web/lib.mjs';

const BUILD = path.join(ROOT, 'build/web');
const RUNS = Number(process.argv[2] || 7);

const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(BUILD, f)), { level: 9 }).length;
const kb = (n) => (n / 1024).toFixed(1) + ' KB';
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

const rows = [];
function row(what, value, budget, met) {
  rows.push([what, value, budget || '', budget ? (met ? 'met' : 'NOT met') : '']);
}

const code = ['vornick.wasm', 'vornick.js', 'vornick-data.js', 'page.js', 'tabs.js', 'back.js', 'sw.js', 'index.html',
              'page.css'];
const codeSize = code.reduce((n, f) => n + gz(f), 0);
row('wasm + js + page, gzipped', kb(codeSize), '400 KB', codeSize <= 400 * 1024);
const font = fs.statSync(path.join(BUILD, 'fonts/vornick-jp.woff2')).size;
row('font subset (WOFF2)', kb(font), '300 KB', font <= 300 * 1024);
row('scene, art and sound recipes, gzipped', kb(gz('vornick.data')));

const server = await serve(BUILD);
const browser = await launch();
try {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const ready = () => page.waitForFunction(() => window.vornick && window.vornick.firstFrame, null, { timeout: 20000 })
    .then(() => page.evaluate(() => window.vornick.firstFrame));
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

  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const wasm = (await page.evaluate(() => window.vornick.memory())).wasm;
  row('page memory: JS heap used / wasm memory', kb(metrics.JSHeapUsedSize) + ' / ' + kb(wasm));
  await context.close();
} finally {
  await browser.close();
  server.stop();
}

const widths = [0, 1, 2, 3].map((i) => Math.max(...rows.map((r) => r[i].length)));
for (const r of rows) console.log(r.map((c, i) => c.padEnd(widths[i])).join('  ').trimEnd());
