// The page's service worker: on the first visit it keeps every file of the
// site in a cache named by this version, so that the game plays offline and
// can be installed. A page is served from one version's files only: a new
// version (a new list of hashes below) is fetched whole beside the old and
// takes over once no page of the old one is open. Each file is checked
// against its hash as it is fetched: a server that has the new worker and an
// old file (a deploy half done) fails the install, which the browser tries
// again at a later visit, and the old version serves on meanwhile.
const kVersion = '@VERSION@';
const kFiles = [@FILES@];
const kHashes = [@HASHES@];
const kCache = `glimtok-${kVersion}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    try {
      await Promise.all(kFiles.map(async (file, i) => {
        const response = await fetch(new Request(file, {cache: 'no-cache',
                                                        integrity: kHashes[i]}));
        if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
        await cache.put(file, response);
      }));
    } catch (error) {
      // No half-filled cache is left to be taken for this version's.
      await caches.delete(kCache);
      throw error;
    }
  })());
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
