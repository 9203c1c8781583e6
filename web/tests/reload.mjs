// The saved game survives a reload: the last Back on the main screen saves it and ends the app, the
// page keeps the data folder in the browser's storage and offers to play again, and the app that a
// tap there reloads reads the same file back.
import { run, waitForEvent } from './browser.mjs';

const kQuery = '?start=main&permission=granted&no-microphone';
const idle = (e) => e.event === 'state' && e.name === 'Idle';

await run('reload', async (page, base) => {
  await page.goto(base + kQuery);
  await page.evaluate(() => { window.dataKept = 0; Module.onDataKept = (error) => { if (!error) window.dataKept++; }; });
  await waitForEvent(page, idle, 60);
  await page.keyboard.press('Escape');  // Back on the main screen: saved, and the app ends
  await waitForEvent(page, (e) => e.event === 'quit', 20);
  await page.waitForFunction(() => window.dataKept > 0, { timeout: 20000 });
  const saved = await page.evaluate(() => FS.readFile('/data/SaveGame.dat', { encoding: 'utf8' }));

  await page.waitForSelector('#stopped.bye:not([hidden])', { timeout: 10000 });
  await Promise.all([page.waitForNavigation(), page.click('#stopped')]);
  await waitForEvent(page, idle, 60);
  const read = await page.evaluate(() => FS.analyzePath('/data/SaveGame.dat').exists &&
                                         FS.readFile('/data/SaveGame.dat', { encoding: 'utf8' }));
  if (read !== saved) throw new Error(`after the reload the saved game is ${JSON.stringify(read)}, not ${JSON.stringify(saved)}`);
  console.log(`reload: the saved game (${saved.length} bytes) came back after the reload`);
});
