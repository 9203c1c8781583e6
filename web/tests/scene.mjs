// The main scene in the browser: its picture at a frame is the desktop's golden one (tests/golden/,
// the same size, seed and frame) within a tolerance; a tap on Tuvik's head, where the app says the
// head is, starts his head reaction; and a hidden tab pauses the app, a shown one resumes it.
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { pictures, root, run, waitForEvent } from './browser.mjs';

// The desktop's picture "idle": 180×320, the default seed, the main scene at 3.6 s (frame 90 at
// 25 a second), the scripted ads (which draw nothing) and a silent microphone.
const kGolden = { name: 'idle', width: 180, height: 320, frame: 90 };
// Both are drawn by software (SwiftShader here, Mesa's llvmpipe on the desktop), which may round a
// shade differently along edges and in the outline's smoothing; a pose, an expression or a colour
// that is not the same moves many pixels by much. So, over the red, green and blue of every pixel:
// a mean difference under 2 of 255, and under 1 % of them more than 40 apart. The picture as drawn
// here measures well inside both (printed below).
const kMeanAtMost = 2;
const kFarShareAtMost = 0.01;

// A silent room for chromium's fake microphone, as the desktop's run hears none before 8 s.
mkdirSync(pictures, { recursive: true });
const silence = path.join(pictures, 'silence.wav');
{
  const samples = 16000 * 20, header = Buffer.alloc(44);
  header.write('RIFF', 0); header.writeUInt32LE(36 + samples * 2, 4); header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16); header.writeUInt16LE(1, 20); header.writeUInt16LE(1, 22);
  header.writeUInt32LE(16000, 24); header.writeUInt32LE(32000, 28); header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34); header.write('data', 36); header.writeUInt32LE(samples * 2, 40);
  writeFileSync(silence, Buffer.concat([header, Buffer.alloc(samples * 2)]));
}

// The mean difference and the share of channels far apart, of two PNG pictures of the same size,
// decoded by the page.
function compare(page, a, b) {
  return page.evaluate(async (a, b) => {
    const pixels = async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return { width: bitmap.width, height: bitmap.height, data: context.getImageData(0, 0, bitmap.width, bitmap.height).data };
    };
    const [x, y] = [await pixels(a), await pixels(b)];
    if (x.width !== y.width || x.height !== y.height) return { size: `${x.width}x${x.height} against ${y.width}x${y.height}` };
    let total = 0, far = 0, channels = 0;
    for (let i = 0; i < x.data.length; i += 4) {
      for (let k = 0; k < 3; ++k) {
        const d = Math.abs(x.data[i + k] - y.data[i + k]);
        total += d;
        far += d > 40;
        ++channels;
      }
    }
    return { mean: total / channels, far: far / channels };
  }, a, b);
}

await run('scene', async (page, base) => {
  await page.setViewport({ width: kGolden.width, height: kGolden.height, deviceScaleFactor: 1 });
  await page.goto(base + '?start=main&ads=ready&permission=granted');
  await page.waitForFunction(() => window.Module && Module.calledRun && Module.tuvikFrame() > 0,
                             { polling: 10, timeout: 60000 });
  await page.evaluate((frame) => Module.tuvikHold(frame), kGolden.frame);
  await page.waitForFunction((frame) => Module.tuvikFrame() === frame, { timeout: 60000 }, kGolden.frame);
  // The browser shows a frame's picture once its callback has returned.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const drawn = await page.screenshot({ encoding: 'base64' });
  writeFileSync(path.join(pictures, `scene-${kGolden.name}.png`), Buffer.from(drawn, 'base64'));
  const golden = readFileSync(path.join(root, 'tests/golden', `${kGolden.name}.png`)).toString('base64');
  const difference = await compare(page, drawn, golden);
  if (difference.size) throw new Error(`the picture is ${difference.size}`);
  console.log(`scene: frame ${kGolden.frame} against the golden "${kGolden.name}": mean difference ` +
              `${difference.mean.toFixed(2)}, ${(100 * difference.far).toFixed(2)} % of channels far apart`);
  if (difference.mean > kMeanAtMost || difference.far > kFarShareAtMost)
    throw new Error(`the picture is not the golden one (kept as ${path.join(pictures, `scene-${kGolden.name}.png`)})`);
  await page.evaluate(() => Module.tuvikHold(0));

  // A tap where the app says his head is.
  await waitForEvent(page, (e) => e.event === 'state' && e.name === 'Idle', 30);
  const head = await page.evaluate(() => Module.tuvikCentreOf('Head'));
  if (!head) throw new Error('the app says his head is nowhere on the screen');
  const tapped = await page.evaluate(() => Module.tuvikFrame());
  await page.mouse.click(head.x, head.y);
  await waitForEvent(page, (e) => e.event === 'state' && e.name === 'HeadPlay', 10, tapped);

  // Hidden behind another tab, then shown again: the app hears of both (its ad SDK is paused).
  const other = await page.browser().newPage();
  await other.bringToFront();
  const hidden = await waitForEvent(page, (e) => e.event === 'ad' && e.call === 'SetPaused(true)', 10, tapped);
  await page.bringToFront();
  await waitForEvent(page, (e) => e.event === 'ad' && e.call === 'SetPaused(false)', 10, hidden.frame);
  await other.close();
  console.log('scene: the head reaction from a tap on his head, and paused while hidden');
}, [`--use-file-for-fake-audio-capture=${silence}`]);
