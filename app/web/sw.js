// Keeps the whole build in the browser's cache so that the game starts with
// no network. Each build has its own cache name; installing a new build
// fills a new cache and removes the old ones, so versions never mix. The
// names carry the site's own path: two copies of the game on one origin
// (say /games/vornick/ and /games/vornick-beta/) keep their caches apart.
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;
const SITE = 'vornick:' + new URL(self.registration.scope).pathname + ':';
const CACHE = SITE + VERSION;
// Caches of the builds before the names carried the path.
const UNSCOPED = /^vornick-[0-9a-f]{16}$/;

self.addEventListener('install', function (event) {
  // Where the browser can (static routing), it answers this build's files,
  // the page included, from this build's cache itself, without starting
  // this worker's script; what is not there comes from the network, and an
  // address with a query is left to the handler below.
  if (event.addRoutes && self.URLPattern) {
    event.addRoutes([{ condition: { urlPattern: new URLPattern({ search: '' }) }, source: { cacheName: CACHE } }])
      .catch(function (e) { console.warn('vornick: no routes: ' + e); });
  }
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Revalidated against the server, so that a new build never caches an
    // older file from the HTTP cache.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return (n.indexOf(SITE) === 0 && n !== CACHE) || UNSCOPED.test(n); })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    // The page itself is asked for by its folder's address too.
    const url = new URL(request.url);
    const key = url.pathname.endsWith('/') ? new Request(url.href + 'index.html') : request;
    return cache.match(key, { ignoreSearch: true }).then(function (hit) { return hit || fetch(request); });
  }));
});
