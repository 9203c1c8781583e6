// The app runs offline: once the page has been seen, its service worker keeps every file of the
// build, and with the server gone a reload still reaches the main scene.
import { run, waitForEvent } from './browser.mjs';

// The build's own files, and the packs of the browser's language (English).
const kFiles = ['index.html', 'tuvik.js', 'tuvik.wasm', 'tuvik.data', 'manifest.webmanifest', 'icon.svg',
                'packs/voice-en.json', 'packs/voice-en.data'];
const mainScene = (e) => e.event === 'mode' && e.value === 'home';

await run('offline', async (page, base, stopServer) => {
  await page.goto(base + '?start=main&permission=granted&no-microphone');
  await waitForEvent(page, mainScene, 60);
  await page.waitForFunction(async (files) => {
    await navigator.serviceWorker.ready;
    const cache = await caches.open('tuvik');
    const kept = (await cache.keys()).map((request) => new URL(request.url).pathname.slice(1));
    return files.every((file) => kept.includes(file));
  }, { timeout: 60000, polling: 500 }, kFiles);

  await stopServer();
  await page.reload();
  const main = await waitForEvent(page, mainScene, 60);
  console.log(`offline: with no server the main scene came at frame ${main.frame}, from the kept files`);
});
