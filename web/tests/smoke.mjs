// The web build in headless chromium: the page loads, the app starts from its start-up scene and
// reaches the main scene (by its own events), and a screenshot of it is kept for a look.
//   node web/tests/smoke.mjs [--out FILE.png] [--query '?seed=3'] [--timeout SECONDS]
// The query answers the microphone's permission by default, so that the start-up does not wait for
// a press on its balloon.
// It serves build/web itself, on loopback only, and uses the system's chromium; it fails (exit 1)
// when the main scene is not reached in time or the app stops.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { mkdirSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { values: options } = parseArgs({
  options: {
    out: { type: 'string', default: path.join(root, 'build/web-tests/smoke.png') },
    query: { type: 'string', default: '?permission=granted' },
    timeout: { type: 'string', default: '120' },
  },
});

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

// The first event that `matches`, or the reason there is none: the app stopped, or time ran out.
function waitForEvent(page, matches, seconds) {
  return page.waitForFunction(
    (source) => {
      const test = new Function('e', `return (${source})(e)`);
      if (!document.getElementById('stopped').hidden) return { stopped: document.getElementById('stopped').textContent };
      return window.tuvikEvents && window.tuvikEvents.find((e) => test(e));
    },
    { timeout: seconds * 1000, polling: 100 }, matches.toString()).then(
    (handle) => handle.jsonValue(),
    (error) => {
      throw error.name === 'TimeoutError' ? new Error(`no such event in ${seconds} s: ${matches}`) : error;
    });
}

const port = await freePort();
const server = await serve(port);
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
         '--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', '--window-size=450,800'],
});
let failed = false;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 450, height: 800, deviceScaleFactor: 1 });
  // Nothing leaves the machine: every request but the page's own files is refused.
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    if (new URL(request.url()).origin === `http://127.0.0.1:${port}`) request.continue();
    else {
      console.error(`smoke: a request outside the page, refused: ${request.url()}`);
      failed = true;
      request.abort();
    }
  });
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn' || message.type() === 'warning')
      console.error(`page: ${message.text()}`);
  });
  page.on('pageerror', (error) => {
    console.error(`page error: ${error.stack || error.message}`);
    failed = true;
  });

  const started = Date.now();
  await page.goto(`http://127.0.0.1:${port}/index.html${options.query}`);
  const main = await waitForEvent(page, (e) => e.event === 'mode' && e.value === 'home', Number(options.timeout));
  if (main.stopped) throw new Error(`the app stopped: ${main.stopped}`);
  console.log(`smoke: the main scene at frame ${main.frame}, ${((Date.now() - started) / 1000).toFixed(1)} s after the page was asked for`);
  // A second of it on screen, so the picture shows the scene drawn, not its first frame.
  await new Promise((r) => setTimeout(r, 1000));
  mkdirSync(path.dirname(options.out), { recursive: true });
  await page.screenshot({ path: options.out });
  console.log(`smoke: screenshot ${options.out}`);
  const errors = await page.evaluate(() => window.tuvikEvents.filter((e) => e.event === 'log' && e.level === 'error'));
  for (const e of errors) console.error(`smoke: the app's error at frame ${e.frame}: ${e.text}`);
} catch (error) {
  console.error(`smoke: ${error.message}`);
  failed = true;
  // What the app last did, and what the page showed then.
  const page = (await browser.pages()).at(-1);
  const last = await page.evaluate(() => (window.tuvikEvents || []).slice(-15)).catch(() => []);
  for (const e of last) console.error(`smoke: last events: ${JSON.stringify(e)}`);
  const picture = options.out.replace(/\.png$/, '') + '-failed.png';
  mkdirSync(path.dirname(picture), { recursive: true });
  await page.screenshot({ path: picture }).then(() => console.error(`smoke: screenshot ${picture}`), () => {});
} finally {
  await browser.close();
  server.kill();
  await once(server, 'exit');
}
process.exit(failed ? 1 : 0);
