// Keeps the page's files, so that the page starts from them at once and
// with no network once it has been loaded. The build writes its version and
// its list of files in here, so each build's files are kept whole in a cache
// of their own: a newer build is fetched beside the one in use, offered as
// "reload to update" once all of it is kept, and only then takes over, so
// an interrupted update never mixes the files of two builds.
'use strict';

const VERSION = '@PAGE_VERSION@';
const KEPT = 'velmora-page-' + VERSION;
const PAGE_FILES = ['./', @PAGE_FILES@];

self.addEventListener('install', (e) => {
  // The first version takes over at once; a later one waits until the page says so.
  const first = !self.registration.active;
  e.waitUntil(caches.open(KEPT)
    .then((cache) => cache.addAll(PAGE_FILES.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => { if (first) return self.skipWaiting(); }));
});

self.addEventListener('message', (e) => { if (e.data === 'take-over') self.skipWaiting(); });

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('velmora-page') && n !== KEPT)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  const request = e.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  e.respondWith(caches.open(KEPT)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
