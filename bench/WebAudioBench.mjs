// Whether the browser build's sound keeps up, in the system's headless chromium with SwiftShader (as
// the browser tests run it), over a minute of the piano with a song and a key tapped twice a second.
// SDL plays through a ScriptProcessorNode, whose callback runs on the page's main thread between the
// app's frames: a block asked for late is a gap the browser fills with silence. So: the frames the
// node asked for against the audio clock's advance (under 100 % is sound missing), the callbacks
// that came after their block was due to play, and the app's own count of late blocks (the
// speakers' "underruns" line, at the app's end).
//   node bench/WebAudioBench.mjs          (after bash scripts/dev.sh web)
import { pressUntil, run, waitForEvent } from '../web/tests/browser.mjs';

const kSeconds = 60;

await run('audio-bench', async (page, base) => {
  await page.evaluateOnNewDocument(() => {
    window.tuvikAudio = { frames: 0, calls: 0, late: 0, size: 0, context: null };
    const create = AudioContext.prototype.createScriptProcessor;
    AudioContext.prototype.createScriptProcessor = function (...args) {
      const node = create.apply(this, args);
      const audio = window.tuvikAudio;
      audio.context = this;
      audio.size = node.bufferSize;
      const counted = (handler) => (event) => {
        audio.frames += event.outputBuffer.length;
        audio.calls += 1;
        if (event.playbackTime < this.currentTime) audio.late += 1;
        return handler(event);
      };
      const onSet = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess').set;
      let handler = null;
      Object.defineProperty(node, 'onaudioprocess', {
        get: () => handler,
        set: (h) => { handler = h; onSet.call(node, h && counted(h)); },
      });
      return node;
    };
  });
  const underruns = new Promise((resolve) => page.on('console', (message) => {
    const found = /audio output: underruns (\d+)/.exec(message.text());
    if (found) resolve(Number(found[1]));
  }));
  await page.goto(base + '?start=main&ads=ready&permission=granted&no-microphone');
  const idle = await waitForEvent(page, (e) => e.event === 'state' && e.name === 'Idle', 120);
  const piano = await pressUntil(page, 'Menu-instruments', (e) => e.event === 'mode' && e.value === 'piano',
                                 idle.frame);
  await pressUntil(page, 'Song0', (e) => e.event === 'note' && e.isOn, piano.frame);

  const sample = () => page.evaluate(() => ({ frames: tuvikAudio.frames, calls: tuvikAudio.calls, late: tuvikAudio.late,
                                              size: tuvikAudio.size, rate: tuvikAudio.context.sampleRate,
                                              time: tuvikAudio.context.currentTime }));
  const before = await sample();
  const keys = await Promise.all([...Array(8).keys()].map(
    (i) => page.evaluate((name) => Module.tuvikCentreOf(name), `Key${i}`)));
  for (let tap = 0; tap < kSeconds * 2; ++tap) {
    const at = keys[tap % keys.length];
    if (at) await page.mouse.click(at.x, at.y);
    await new Promise((r) => setTimeout(r, 500));
  }
  const after = await sample();

  await pressUntil(page, 'Menu-home', (e) => e.event === 'mode' && e.value === 'home', piano.frame);
  await page.keyboard.press('Escape');
  await waitForEvent(page, (e) => e.event === 'quit', 20);
  const late = await Promise.race([underruns, new Promise((r) => setTimeout(() => r(0), 2000))]);

  const elapsed = after.time - before.time, frames = after.frames - before.frames;
  console.log(`audio: blocks of ${after.size} frames at ${after.rate} Hz over ${elapsed.toFixed(1)} s ` +
              `of the audio clock: ` +
              `${(100 * frames / (elapsed * after.rate)).toFixed(1)} % of its frames asked for, ` +
              `${after.late - before.late} of ${after.calls - before.calls} callbacks after their block was due, ` +
              `the app's underruns ${late} (the whole run)`);
});
