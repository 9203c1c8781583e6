// Keeps every file of the build, so that the app runs offline: the page's own files from the start,
// and the packs the page fetched for its language once it says which ({ keep: [files] }). Each request for one of the page's
// own files goes to the network first, which keeps the copy fresh after a new build, and to the
// kept copy when the network does not answer. Nothing else is fetched.
const kCache = 'tuvik';
const kFiles = ['./', 'index.html', 'tuvik.js', 'tuvik.wasm', 'tuvik.data', 'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('message', (event) => {
  if (Array.isArray(event.data && event.data.keep))
    event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(event.data.keep)));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The address's flags (?start=main) are no part of which file it is.
  const file = new URL(request.url);
  file.search = '';
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(kCache).then((cache) => cache.put(file, copy));
    }
    return response;
  }).catch(() => caches.match(file).then((kept) => kept || Response.error())));
});
