// The first download leaves out the spoken lines and the CJK font: the page fetches the packs of
// the app's language alone before it starts, and the app speaks and writes it with no error line.
// A pack that cannot be had stops the page with the reason, the app never started.
import { run, waitForEvent } from './browser.mjs';

const kFlags = '&start=main&permission=granted&no-microphone';
// Idle on the main screen: its text is drawn by then, so its fonts are loaded.
const idle = (e) => e.event === 'state' && e.name === 'Idle';

await run('packs', async (page, base, stopServer, refuse) => {
  // Every request reaches the network, where it is seen (the service worker's keeping is offline.mjs's).
  await page.setBypassServiceWorker(true);
  let packs = [];
  page.on('request', (request) => {
    const { pathname } = new URL(request.url());
    if (pathname.startsWith('/packs/')) packs.push(pathname.slice('/packs/'.length));
  });
  for (const [language, expected] of [['fr', ['voice-fr']], ['ja', ['voice-ja', 'font-cjk']]]) {
    packs = [];
    await page.goto(`${base}?language=${language}${kFlags}`);
    await waitForEvent(page, idle, 60);
    const fetched = packs.sort();
    const wanted = expected.flatMap((name) => [`${name}.data`, `${name}.json`]).sort();
    if (fetched.join() !== wanted.join()) throw new Error(`${language}: the packs fetched are ${fetched}, not ${wanted}`);
    const lines = await page.evaluate(() => window.tuvikEvents.filter((e) => e.event === 'log'));
    const error = lines.find((e) => e.level === 'error');
    if (error) throw new Error(`${language}: the app's error: ${error.text}`);
    // The CJK font is had where the language is written in it, and left out elsewhere.
    const cjk = !lines.some((e) => e.text.includes('"WenQuanYi Micro Hei" is not needed'));
    if (cjk !== expected.includes('font-cjk')) throw new Error(`${language}: the CJK font ${cjk ? 'is' : 'is not'} there`);
  }

  refuse((url) => url.endsWith('/packs/voice-de.data'));
  await page.goto(`${base}?language=de${kFlags}`);
  const text = await page.waitForFunction(() => {
    const stopped = document.getElementById('stopped');
    return !stopped.hidden && stopped.textContent;
  }, { timeout: 30000 }).then((handle) => handle.jsonValue());
  if (!text.startsWith('tuvik: ') || !text.includes('voice-de')) throw new Error(`a missing pack: the page says ${JSON.stringify(text)}`);
  const events = await page.evaluate(() => window.tuvikEvents.length);
  if (events !== 0) throw new Error(`a missing pack: the app ran (${events} events)`);
  console.log('packs: only the language\'s packs fetched, and a missing one stops the page with its name');
});
