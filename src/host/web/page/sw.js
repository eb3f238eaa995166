// The page's service worker: on the first visit it keeps every file of the
// site in a cache named by this version, so that the game plays offline and
// can be installed. A page is served from one version's files only: a new
// version (a new list of hashes below) is fetched whole beside the old and
// takes over once no page of the old one is open.
const kVersion = '@VERSION@';
const kFiles = [@FILES@];
const kCache = `glimtok-${kVersion}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(
      kFiles.map((file) => new Request(file, {cache: 'no-cache'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('glimtok-') && name !== kCache) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    // The page itself whatever its query (?ice=...) or fragment.
    const page = request.mode === 'navigate' ? './' : request;
    return (await cache.match(page, {ignoreSearch: true})) || fetch(request);
  })());
});
