// Keeps the page's files, so that the page starts with no network once it
// has been loaded. The network comes first while there is one (a new build
// is seen at once); the kept copy answers when there is none.
'use strict';

const KEPT = 'velmora-page';
const PAGE_FILES = ['./', 'index.html', 'page.css', 'page.js', 'zip.js', 'convert.js', 'velmora.js', 'velmora.wasm',
                    'velmora.data', 'velmora.webmanifest', 'velmora.svg'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(KEPT).then((cache) => cache.addAll(PAGE_FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => { e.waitUntil(self.clients.claim()); });

self.addEventListener('fetch', (e) => {
  const request = e.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  e.respondWith(fetch(request).then((response) => {
    if (response.status === 200) {
      const copy = response.clone();
      caches.open(KEPT).then((cache) => cache.put(request, copy));
    }
    return response;
  }, () => caches.match(request, { ignoreSearch: true }).then((kept) => kept || Response.error())));
});
