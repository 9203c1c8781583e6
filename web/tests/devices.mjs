// The browser's own devices stand in for the platform's: the microphone's permission is asked with
// the browser's prompt (no dialog of the app's, no change of focus: the start-up goes on on its
// answer), a refusal there is the app's refusal, and the browser's back (a phone's back gesture) is
// Back, as Escape is. The browser's prompt is chromium's stand-in, which answers at once, with its
// permission's state made to start as a first visit leaves it ("prompt"), and to follow the answer.
import { run, waitForEvent } from './browser.mjs';

const mainScene = (e) => e.event === 'mode' && e.value === 'home';

async function promptAnswering(page, allow) {
  await page.evaluateOnNewDocument((allow) => {
    let state = 'prompt';
    const query = navigator.permissions.query.bind(navigator.permissions);
    navigator.permissions.query = async (what) => (what.name === 'microphone' ? { state } : query(what));
    const open = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
    navigator.mediaDevices.getUserMedia = async (constraints) => {
      if (state === 'prompt') state = allow ? 'granted' : 'denied';
      if (state === 'denied') throw new DOMException('Permission denied', 'NotAllowedError');
      return open(constraints);
    };
  }, allow);
}

// Presses the start-up's balloon where the app says it is, once it shows, and returns the answer
// the permission got.
async function answerOfTheBalloon(page) {
  await page.waitForFunction(() => window.Module && Module.calledRun && Module.tuvikCentreOf('Balloon'),
                             { timeout: 60000, polling: 100 });
  // It takes presses once it has come in: pressed again each second until the app asks.
  let asked = null;
  for (let attempt = 0; !asked && attempt < 10; ++attempt) {
    const balloon = await page.evaluate(() => Module.tuvikCentreOf('Balloon'));
    await page.mouse.click(balloon.x, balloon.y);
    asked = await waitForEvent(page, (e) => e.event === 'permission' && e.asked, 1).catch(() => null);
  }
  if (!asked) throw new Error('the balloon\'s press asked for no permission');
  const answer = await waitForEvent(page, (e) => e.event === 'permission' && e.answer, 20, asked.frame);
  if (await page.evaluate(() => Module.tuvikCentreOf('PermissionAllow')))
    throw new Error('the app drew a permission dialog of its own');
  return answer.answer;
}

await run('devices', async (page, base) => {
  await promptAnswering(page, true);
  await page.goto(base + '?ads=ready');
  const allowed = await answerOfTheBalloon(page);
  if (allowed !== 'allow') throw new Error(`the browser allowed, and the app heard ${allowed}`);
  await waitForEvent(page, mainScene, 60);

  // Back through the page's history: the main screen's Back saves and ends the app.
  await waitForEvent(page, (e) => e.event === 'state' && e.name === 'Idle', 30);
  await page.evaluate(() => history.back());
  await waitForEvent(page, (e) => e.event === 'quit', 10);

  // A "Block" in the browser's prompt, which the browser keeps: refused for good.
  const blocked = await page.browser().newPage();
  await blocked.bringToFront();
  await promptAnswering(blocked, false);
  await blocked.goto(base + '?ads=ready');
  const refused = await answerOfTheBalloon(blocked);
  if (refused !== 'never') throw new Error(`the browser blocked the microphone, and the app heard ${refused}`);
  await waitForEvent(blocked, mainScene, 60);
  console.log('devices: the browser\'s prompt answered the microphone both ways, and its back was Back');
});
