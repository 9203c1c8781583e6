// Every mode of the main screen in the browser, gone through as a child would, by taps on the canvas
// where the app says its objects are, each step seen in the app's events: a touch on Tuvik, a key of
// each instrument, a song, the animals' cards, a dance, the parental gate answered from its question
// into the market, and Back to the main screen.
import { pressUntil, run, waitForEvent } from './browser.mjs';

// Runs one step, its failure named after it.
async function step(name, body) {
  try {
    return await body();
  } catch (error) {
    throw new Error(`${name}: ${error.message}`);
  }
}

// An event of these fields' values (a matcher runs in the page, where no closure reaches: the values
// are written into its source).
const eventOf = (fields) => new Function('e', 'return ' +
  Object.entries(fields).map(([key, value]) => `e.${key} === ${JSON.stringify(value)}`).join(' && '));

// The gate's question is "A + B" or "A - B"; the answer is found among its labels, not taken from
// the index the app keeps.
function answerOf(question) {
  const parts = /^(\d+) ([+-]) (\d+)$/.exec(question);
  if (!parts) throw new Error(`the question "${question}" is no sum nor difference`);
  const [a, b] = [Number(parts[1]), Number(parts[3])];
  return String(parts[2] === '+' ? a + b : a - b);
}

// Each instrument with the control its first key is.
const kInstruments = [['piano', 'Key0'], ['trumpet', 'Key0'], ['cymbals', 'Pad0'], ['guitar', 'Key0'],
                      ['drum', 'Pad0']];

await run('modes', async (page, base) => {
  await page.goto(base + '?start=main&ads=ready&permission=granted&no-microphone');
  const idle = await step('home', () => waitForEvent(page, (e) => e.event === 'state' && e.name === 'Idle', 120));
  await step('home: a touch on Tuvik', () =>
    pressUntil(page, 'Head', (e) => e.event === 'state' && e.name === 'HeadPlay', idle.frame));

  let from = await step('instruments', () =>
    pressUntil(page, 'Menu-instruments', (e) => e.event === 'mode' && e.value === 'piano', idle.frame))
    .then((e) => e.frame);
  const clips = new Set();
  for (const [instrument, key] of kInstruments) {
    from = await step(`the ${instrument}`, async () => {
      const picked = await pressUntil(page, `Instrument-${instrument}`,
                                      eventOf({ event: 'mode', value: instrument }), from);
      const played = await pressUntil(page, key, (e) => e.event === 'key', picked.frame);
      if (played.name !== key || !played.clip) throw new Error(`${key} gave ${JSON.stringify(played)}`);
      // A key of the instrument before, still sliding away, would sound its clip.
      if (clips.has(played.clip)) throw new Error(`${key} played ${played.clip}, as an instrument before did`);
      clips.add(played.clip);
      return played.frame;
    });
  }
  from = await step('a song', async () => {
    await pressUntil(page, 'Instrument-piano', (e) => e.event === 'mode' && e.value === 'piano', from);
    const first = await pressUntil(page, 'Song0', (e) => e.event === 'note' && e.song === 0 && e.isOn, from);
    const next = await waitForEvent(page, (e) => e.event === 'note' && e.song === 0, 20, first.frame + 1);
    if (next.index <= first.index) throw new Error(`the note after ${first.index} is ${next.index}`);
    return next.frame;
  });

  from = await step('the animals', async () => {
    const dealt = await pressUntil(page, 'Menu-animals', (e) => e.event === 'cards', from);
    if (dealt.animals.length !== 3 || !(dealt.right >= 0 && dealt.right < 3))
      throw new Error(`the cards dealt: ${JSON.stringify(dealt)}`);
    const tapped = await pressUntil(page, `Card${dealt.right}`, (e) => e.event === 'param' && e.name === 'Yes',
                                    dealt.frame);
    return tapped.frame;
  });

  from = await step('the dances', async () => {
    await pressUntil(page, 'Menu-dances', (e) => e.event === 'mode' && e.value === 'dances', from);
    const danced = await pressUntil(page, 'Dance1', (e) => e.event === 'state' && e.name.startsWith('Dance'), from);
    return danced.frame;
  });

  from = await step('the gate', async () => {
    await pressUntil(page, 'Menu-home', (e) => e.event === 'mode' && e.value === 'home', from);
    const gate = await pressUntil(page, 'Gate', (e) => e.event === 'gate' && e.answers, from);
    const right = gate.answers.indexOf(answerOf(gate.question));
    if (right < 0) throw new Error(`no answer of ${JSON.stringify(gate)} is right`);
    const market = await pressUntil(page, `Answer${right}`,
                                    (e) => e.event === 'screen' && e.name === 'market' && e.on, gate.frame);
    return market.frame;
  });

  await step('Back to the main screen', async () => {
    await page.keyboard.press('Escape');
    await waitForEvent(page, (e) => e.event === 'screen' && e.name === 'market' && !e.on, 10, from);
    if (await page.evaluate(() => Module.tuvikCentreOf('App1'))) throw new Error('the market is still there');
    if (!(await page.evaluate(() => Module.tuvikCentreOf('Head')))) throw new Error('Tuvik is not there');
  });
  console.log('modes: home, every instrument, a song, the animals, the dances, the gate into the market and Back');
});
