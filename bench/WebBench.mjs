// The browser build's figures, in the system's headless chromium with SwiftShader (as the browser
// tests run it): the page's load to the start-up's first frame (the logo) and to the main scene,
// the first download (each file the page fetched, gzip -9, as a static host would serve it), the
// time of a frame over ten seconds of the main screen, and the tab's memory there.
//   node bench/WebBench.mjs          (after bash scripts/dev.sh web)
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { root, run, waitForEvent } from '../web/tests/browser.mjs';

const kSeconds = 10;
const mb = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;

await run('bench', async (page, base) => {
  // When the app's first frame and its main scene came, on the page's clock (from the navigation).
  await page.evaluateOnNewDocument(() => {
    window.tuvikTimes = {};
    addEventListener('tuvik-event', ({ detail: e }) => {
      if (e.frame >= 1 && !window.tuvikTimes.logo) window.tuvikTimes.logo = performance.now();
      if (e.event === 'mode' && e.value === 'home' && !window.tuvikTimes.main) window.tuvikTimes.main = performance.now();
    });
  });
  await page.goto(base + '?permission=granted&no-microphone');
  await waitForEvent(page, (e) => e.event === 'state' && e.name === 'Idle', 120);
  const times = await page.evaluate(() => window.tuvikTimes);
  console.log(`load: the logo after ${(times.logo / 1000).toFixed(2)} s, the main scene after ${(times.main / 1000).toFixed(2)} s`);

  // Every file the page fetched (the service worker's own script besides), as it names them.
  const fetched = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name)
    .concat(location.href).map((name) => new URL(name)).filter((url) => url.origin === location.origin)
    .map((url) => url.pathname.slice(1) || 'index.html'));
  let download = 0;
  for (const file of [...new Set([...fetched, 'sw.js'])].sort()) {
    const bytes = gzipSync(readFileSync(path.join(root, 'build/web', file)), { level: 9 }).length;
    download += bytes;
    console.log(`download: ${file} ${mb(bytes)}`);
  }
  console.log(`download: the first, gzip -9: ${mb(download)}`);

  // The main thread's busy time per frame stepped, the frames' pace, and the browser's animation
  // frames (which wait for the drawing, SwiftShader's on the GPU process, to be done).
  await page.evaluate(() => {
    window.tuvikGaps = [];
    let last = performance.now();
    const each = (now) => { window.tuvikGaps.push(now - last); last = now; requestAnimationFrame(each); };
    requestAnimationFrame(each);
  });
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await session.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = await metrics(), firstFrame = await page.evaluate(() => Module.tuvikFrame());
  await new Promise((r) => setTimeout(r, kSeconds * 1000));
  const after = await metrics(), lastFrame = await page.evaluate(() => Module.tuvikFrame());
  const frames = lastFrame - firstFrame;
  console.log(`frames: ${frames} in ${kSeconds} s (${(frames / kSeconds).toFixed(1)} a second, the app's rate is 25), ` +
              `${((after.TaskDuration - before.TaskDuration) * 1000 / frames).toFixed(1)} ms of the main thread's ` +
              `time each (script ${((after.ScriptDuration - before.ScriptDuration) * 1000 / frames).toFixed(1)} ms)`);

  const gaps = (await page.evaluate(() => window.tuvikGaps)).slice(1).sort((a, b) => a - b);
  console.log(`animation frames: ${gaps.length}, ${(gaps.reduce((a, b) => a + b, 0) / gaps.length).toFixed(1)} ms ` +
              `apart on average, ${gaps[Math.floor(gaps.length * 0.95)].toFixed(1)} ms at the 95th percentile, ` +
              `${gaps.at(-1).toFixed(1)} ms at most`);

  // The tab's processes by their resident memory: the page's renderer and the GPU process, which
  // draws for it.
  const processes = execFileSync('ps', ['-eo', 'pid=,ppid=,rss=,args='], { encoding: 'utf8' }).trim().split('\n')
    .map((line) => line.trim().match(/^(\d+)\s+(\d+)\s+(\d+)\s+(.*)$/)).filter(Boolean)
    .map(([, pid, ppid, rss, args]) => ({ pid: Number(pid), ppid: Number(ppid), rss: Number(rss) * 1024, args }));
  const ours = new Set([page.browser().process().pid]);
  for (let grown = true; grown;) {
    grown = false;
    for (const p of processes) if (ours.has(p.ppid) && !ours.has(p.pid)) { ours.add(p.pid); grown = true; }
  }
  const resident = (type) => processes.filter((p) => ours.has(p.pid) && p.args.includes(`--type=${type}`))
    .map((p) => mb(p.rss)).join(', ');
  console.log(`memory: resident (memory shared with other processes counted in each), the renderers ` +
              `${resident('renderer')} (the page's is the largest), ` +
              `the GPU process ${resident('gpu-process')}`);

  const memory = await page.evaluate(() => ({ heap: performance.memory.usedJSHeapSize, wasm: Module.HEAPU8.length }));
  console.log(`memory: the JavaScript heap ${mb(after.JSHeapUsedSize)} (performance.memory: ${mb(memory.heap)}), ` +
              `the app's WebAssembly memory ${mb(memory.wasm)}`);
});
