// The page's address holds the app's flags: one that is read takes effect, a bad one stops the app
// with the command line's own line on the page.
import { run, waitForEvent } from './browser.mjs';

const stoppedText = (page) => page.waitForFunction(() => {
  const stopped = document.getElementById('stopped');
  return !stopped.hidden && stopped.textContent;
}, { timeout: 20000 }).then((handle) => handle.jsonValue());

await run('flags', async (page, base) => {
  for (const [query, code] of [['?language=fr', 'fr'], ['?start=main&language=de&seed=3', 'de']]) {
    await page.goto(base + query);
    const language = await waitForEvent(page, (e) => e.event === 'language', 30);
    if (language.code !== code) throw new Error(`${query}: the app's language is ${language.code}, not ${code}`);
  }
  for (const [query, says] of [['?seed=abc', '--seed: not a decimal number: "abc"'],
                               ['?start=nowhere', '--start: nowhere not in {startup,main}'],
                               ['?unknown=1', '--unknown']]) {
    await page.goto(base + query);
    const text = await stoppedText(page);
    if (!text.startsWith('tuvik: ') || !text.includes(says)) throw new Error(`${query}: the page says ${JSON.stringify(text)}`);
    const events = await page.evaluate(() => window.tuvikEvents.length);
    if (events !== 0) throw new Error(`${query}: the app ran (${events} events)`);
  }
  console.log('flags: read from the address, and bad ones refused on the page');
});
