// Shared pieces of the browser tests and the browser benchmark: the build
// served on 127.0.0.1, Debian's chromium found on PATH (or $CHROMIUM), and
// phone-shaped pages.
import { spawn, execFileSync } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// Serves `dir` on 127.0.0.1 with the project's server; resolves with its
// address and a stop function.
export function serve(dir) {
  return new Promise((resolve, reject) => {
    const p = spawn('python3', [path.join(ROOT, 'tools/web/serve.py'), dir, '--port', '0'],
                    { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    p.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) resolve({ url: m[0], stop: () => p.kill() });
    });
    p.on('exit', (code) => reject(new Error('server exited with ' + code)));
  });
}

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name]).toString().trim();
    } catch (e) { /* next */ }
  }
  throw new Error('chromium not found on PATH (apt-get install chromium, or set CHROMIUM)');
}

// A closed network: no background connections, no sync, no updates.
export const BROWSER_ARGS = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                             '--disable-component-update', '--disable-sync',
                             '--autoplay-policy=no-user-gesture-required'];

export async function launch() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: BROWSER_ARGS });
}

// Debian's chromium as a process of our own on a profile folder that
// outlives it (to be killed and started again), driven over CDP.
export async function launchProcess(profile) {
  const p = spawn(chromiumPath(), ['--headless', '--no-sandbox', '--remote-debugging-port=0', '--user-data-dir=' + profile,
                                   ...BROWSER_ARGS, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  const ws = await new Promise((resolve, reject) => {
    let err = '';
    p.stderr.on('data', (d) => {
      err += d;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(err);
      if (m) resolve(m[1]);
    });
    p.on('exit', (code) => reject(new Error('chromium exited with ' + code + ':\n' + err)));
  });
  const browser = await chromium.connectOverCDP(ws);
  // Kills the browser and every process it started, at once, as a crash or
  // the system would; resolves when it is gone.
  const kill = () => new Promise((resolve) => {
    p.on('exit', resolve);
    process.kill(-p.pid, 'SIGKILL');
  });
  return { browser, kill };
}

// A phone: 390x844 CSS pixels at three device pixels each, touch, mobile.
export const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

// The addresses among `urls` that leave 127.0.0.1.
export function outside(urls) {
  return urls.filter((u) => !/^(https?:\/\/127\.0\.0\.1[:/]|data:|blob:)/.test(u));
}
