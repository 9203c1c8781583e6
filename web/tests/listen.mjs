// A full listen-and-repeat cycle through the browser's microphone: chromium's fake capture device
// plays the native build's sample room (a voice speaking phrases with silence between), and the app
// hears it, stops when it ends, says it back, and is ready to listen again.
import { existsSync } from 'node:fs';
import path from 'node:path';
import { root, run, waitForEvent } from './browser.mjs';

const room = path.join(root, 'build/release/sample-room.wav');
if (!existsSync(room)) {
  console.error(`listen: no ${room}: the native release build makes it`);
  process.exit(1);
}

await run('listen', async (page, base) => {
  await page.goto(base + '?start=main&permission=granted');
  // Each in its turn, none before the one ahead of it.
  let frame = 0;
  for (const step of [(e) => e.event === 'StartListening', (e) => e.event === 'StopListening',
                      (e) => e.event === 'StartSpeaking', (e) => e.event === 'StopSpeaking',
                      (e) => e.event === 'talk' && e.enabled])
    frame = (await waitForEvent(page, step, 60, frame)).frame;
  console.log(`listen: heard, said back and listening again by frame ${frame}`);
}, [`--use-file-for-fake-audio-capture=${room}`]);
