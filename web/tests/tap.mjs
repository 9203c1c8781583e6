// "Tap to start" shows only while the browser holds the app's sound back, and a tap starts it. The
// headless browser never holds sound back, so its audio contexts are made to start suspended, as a
// browser's autoplay rules leave them before the page is touched.
import { run, waitForEvent } from './browser.mjs';

const shown = (page) => page.evaluate(() => ({
  tap: !document.getElementById('tap').hidden,
  sound: Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state,
}));

await run('tap', async (page, base) => {
  await page.evaluateOnNewDocument(() => {
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(...args) {
        super(...args);
        this.suspend();
      }
    };
  });
  await page.goto(base + '?start=main&permission=granted&no-microphone');
  await waitForEvent(page, (e) => e.event === 'mode' && e.value === 'home', 60);
  await page.waitForFunction(() => !document.getElementById('tap').hidden, { timeout: 5000 });
  const before = await shown(page);
  if (before.sound !== 'suspended') throw new Error(`the sound is ${before.sound} before the tap`);

  await page.mouse.click(225, 600);
  await page.waitForFunction(() => document.getElementById('tap').hidden && Module.SDL2.audioContext.state === 'running',
                             { timeout: 5000 }).catch(() => {});
  const after = await shown(page);
  if (after.tap || after.sound !== 'running') throw new Error(`after the tap: ${JSON.stringify(after)}`);
  // Once the sound runs it stays hidden (the page looks again four times a second).
  await new Promise((r) => setTimeout(r, 600));
  if ((await shown(page)).tap) throw new Error('"tap to start" came back with the sound running');
  console.log('tap: shown while the sound was held back, gone once a tap started it');
});
