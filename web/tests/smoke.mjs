// The web build in headless chromium: the page loads, the app starts from its start-up scene and
// reaches the main scene (by its own events), and a screenshot of it is kept for a look.
//   node web/tests/smoke.mjs [--out FILE.png] [--query '?seed=3'] [--timeout SECONDS]
// The query answers the microphone's permission by default, so that the start-up does not wait for
// a press on its balloon. It fails (exit 1) when the main scene is not reached in time, the app
// stops, or it logs an error on the way.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { pictures, run, waitForEvent } from './browser.mjs';

const { values: options } = parseArgs({
  options: {
    out: { type: 'string', default: path.join(pictures, 'smoke.png') },
    query: { type: 'string', default: '?permission=granted' },
    timeout: { type: 'string', default: '120' },
  },
});

await run('smoke', async (page, base) => {
  const started = Date.now();
  await page.goto(base + options.query);
  const main = await waitForEvent(page, (e) => e.event === 'mode' && e.value === 'home', Number(options.timeout));
  console.log(`smoke: the main scene at frame ${main.frame}, ${((Date.now() - started) / 1000).toFixed(1)} s after the page was asked for`);
  // A second of it on screen, so the picture shows the scene drawn, not its first frame.
  await new Promise((r) => setTimeout(r, 1000));
  mkdirSync(path.dirname(options.out), { recursive: true });
  await page.screenshot({ path: options.out });
  console.log(`smoke: screenshot ${options.out}`);
  const errors = await page.evaluate(() => window.tuvikEvents.filter((e) => e.event === 'log' && e.level === 'error'));
  for (const e of errors) console.error(`smoke: the app's error at frame ${e.frame}: ${e.text}`);
  if (errors.length > 0) throw new Error(`${errors.length} error line(s) on the way to the main scene`);
});
