// Keeps the whole game in the browser's cache, so a game added to the home screen starts
// again without a network. The cache is named after the build: a new build replaces it.
'use strict';
const CACHE = 'revline-@BUILD_VERSION@';
const FILES = ['./', 'index.html', 'page.css', 'boot.js', 'manifest.webmanifest', 'icon.svg', 'files.json',
  'revline.js', 'revline.wasm', 'revline-data.js', 'revline.data'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('revline-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The game's own files from the cache (the network only for what it lacks); anything else,
// such as a UI script or the run's settings, from the network first.
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const name = url.pathname.split('/').pop() || './';
  if (!FILES.includes(name) || url.search) {
    return;
  }
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(event.request, { ignoreSearch: true })
    .then((hit) => hit || fetch(event.request).then((response) => {
      if (response.ok) cache.put(event.request, response.clone());
      return response;
    }))));
});
