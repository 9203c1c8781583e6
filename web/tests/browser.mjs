// What the browser tests share: build/web served on loopback, the system's headless chromium with
// SwiftShader for WebGL, and the app's events read from the page.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pictures = path.join(root, 'build/web-tests');

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function serve(port) {
  const server = spawn('python3', [path.join(root, 'scripts/web-serve.py'), path.join(root, 'build/web'), String(port)],
    { stdio: 'ignore' });
  // Ready once it answers.
  for (let i = 0; i < 100; ++i) {
    try {
      await fetch(`http://127.0.0.1:${port}/index.html`, { method: 'HEAD' });
      return server;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  server.kill();
  throw new Error('the page server did not start');
}

// The first event from frame `from` on that `matches` (a function of the event alone: it runs in
// the page), or an error: the app stopped, or none came in time.
export function waitForEvent(page, matches, seconds, from = 0) {
  return page.waitForFunction(
    (source, from) => {
      const test = new Function('e', `return (${source})(e)`);
      const event = window.tuvikEvents && window.tuvikEvents.find((e) => e.frame >= from && test(e));
      const stopped = document.getElementById('stopped');
      return event || (!stopped.hidden && { stopped: stopped.textContent });
    },
    { timeout: seconds * 1000, polling: 100 }, matches.toString(), from).then(
    async (handle) => {
      const event = await handle.jsonValue();
      if (event.stopped) throw new Error(`the app stopped: ${event.stopped}`);
      return event;
    },
    (error) => {
      throw error.name === 'TimeoutError' ? new Error(`no such event in ${seconds} s: ${matches}`) : error;
    });
}

// Presses the app's object `name` where the app says it is.
export async function press(page, name) {
  const at = await page.evaluate((name) => Module.tuvikCentreOf(name), name);
  if (!at) throw new Error(`${name} is nowhere on the screen`);
  await page.mouse.click(at.x, at.y);
}

// A control that slides or grows in takes presses once it is in place: pressed again each second
// until the event that `matches` comes, which it returns.
export async function pressUntil(page, name, matches, from = 0) {
  for (let attempt = 0; attempt < 10; ++attempt) {
    // One still sliding in from beyond the screen is nowhere yet.
    if (!(await page.evaluate((name) => Module.tuvikCentreOf(name), name))) {
      await new Promise((r) => setTimeout(r, 1000));
      continue;
    }
    await press(page, name);
    const event = await waitForEvent(page, matches, 1, from).catch(() => null);
    if (event) return event;
  }
  throw new Error(`pressing ${name} did not lead to ${matches}`);
}

// Runs `test(page, base, stopServer, refuse)` on a fresh page of a fresh browser (a fresh profile: no
// saved game), `base` being the page's address. Every request outside the page's own files is refused
// and fails the test, as a page error does; `refuse(matches)` has the page's own requests whose
// address `matches` refused too, as a broken network would, without failing it; on a failure the last events and a picture of the page are kept
// as `name`-failed.png. `browserArgs` are chromium's flags besides these. Exits the process with 0
// or 1.
export async function run(name, test, browserArgs = []) {
  const port = await freePort();
  const base = `http://127.0.0.1:${port}/index.html`;
  const server = await serve(port);
  const serverGone = once(server, 'exit');
  // Gone with this process however it ends (its output closed, an uncaught error).
  process.on('exit', () => server.kill());
  const stopServer = () => {
    server.kill();
    return serverGone;
  };
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=no-user-gesture-required', '--use-fake-ui-for-media-stream',
           '--use-fake-device-for-media-stream', '--window-size=450,800', ...browserArgs],
  });
  let failed = false;
  let refused = () => false;
  const refuse = (matches) => { refused = matches; };
  const page = await browser.newPage();
  try {
    await page.setViewport({ width: 450, height: 800, deviceScaleFactor: 1 });
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (refused(request.url())) {
        request.abort();
      } else if (new URL(request.url()).origin === `http://127.0.0.1:${port}`) {
        request.continue();
      } else {
        console.error(`${name}: a request outside the page, refused: ${request.url()}`);
        failed = true;
        request.abort();
      }
    });
    page.on('console', (message) => {
      if (['error', 'warn', 'warning'].includes(message.type())) console.error(`page: ${message.text()}`);
    });
    page.on('pageerror', (error) => {
      console.error(`page error: ${error.stack || error.message}`);
      failed = true;
    });
    await test(page, base, stopServer, refuse);
  } catch (error) {
    console.error(`${name}: ${error.message}`);
    failed = true;
    const last = await page.evaluate(() => (window.tuvikEvents || []).slice(-15)).catch(() => []);
    for (const e of last) console.error(`${name}: last events: ${JSON.stringify(e)}`);
    const picture = path.join(pictures, `${name}-failed.png`);
    mkdirSync(pictures, { recursive: true });
    await page.screenshot({ path: picture }).then(() => console.error(`${name}: screenshot ${picture}`), () => {});
  } finally {
    await browser.close();
    await stopServer();
  }
  process.exit(failed ? 1 : 0);
}
