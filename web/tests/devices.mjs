// The browser's own devices stand in for the platform's: the microphone's permission is asked with
// the browser's prompt (no dialog of the app's, no change of focus: the start-up goes on on its
// answer), a refusal there is the app's refusal, and the browser's back (a phone's back gesture) is
// Back, as Escape is; a link out opens in a new tab, and only past the parental gate. The browser's prompt is chromium's stand-in, which answers at once, with its
// permission's state made to start as a first visit leaves it ("prompt"), and to follow the answer.
import { pressUntil, run, waitForEvent } from './browser.mjs';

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
  const asked = await pressUntil(page, 'Balloon', (e) => e.event === 'permission' && e.asked);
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

  // The market's links are behind the gate; past it, one opens its address in a new tab (the new
  // tab itself is kept from opening: it would leave the loopback).
  const idle = await waitForEvent(page, (e) => e.event === 'state' && e.name === 'Idle', 30);
  await page.evaluate(() => { window.open = (...args) => { window.tuvikOpened = args; return null; }; });
  if (await page.evaluate(() => Module.tuvikCentreOf('App1'))) throw new Error('a link out is there before the gate');
  const gate = await pressUntil(page, 'Gate', (e) => e.event === 'gate' && e.answers, idle.frame);
  const market = await pressUntil(page, `Answer${gate.right}`, (e) => e.event === 'screen' && e.name === 'market' && e.on,
                                  gate.frame);
  const url = await pressUntil(page, 'App1', (e) => e.event === 'url', market.frame);
  const opened = await page.waitForFunction(() => window.tuvikOpened, { timeout: 10000 }).then((h) => h.jsonValue());
  if (opened[0] !== url.address || opened[1] !== '_blank') throw new Error(`the link opened as ${JSON.stringify(opened)}`);

  // Back through the page's history: the market closes, and on the main screen Back saves and ends
  // the app.
  await page.evaluate(() => history.back());
  await waitForEvent(page, (e) => e.event === 'screen' && e.name === 'market' && !e.on, 10, url.frame);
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
  console.log('devices: the browser\'s prompt answered the microphone both ways, a link out opened in a new tab past the gate, and the browser\'s back was Back');
});
