// Finishes the site at build time: the page, naming the hash of each file it
// runs, so that it never runs a script and a WebAssembly of two versions; and
// the service worker, with the version of the site's files (a hash of their
// contents), their list, and the hash that each must have to be cached.
// The tab's icon goes into the page itself: a file of its own would be one more
// request at every first visit, and the install icons are an install's alone.
// Usage: node finish_site.mjs SITE SW_TEMPLATE PAGE_TEMPLATE TAB_ICON FILE...
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const [site, workerTemplate, pageTemplate, tabIcon, ...files] = process.argv.slice(2);

// As a request's `integrity` and a script's attribute take it.
const integrity = (bytes) => 'sha256-' + crypto.createHash('sha256').update(bytes).digest('base64');
const read = (file) => fs.readFileSync(path.join(site, file));

// The files the page runs, by name, into the page's own script.
const ran = Object.fromEntries(['glimtok.js', 'glimtok.wasm', 'peer.js', 'share.js']
    .map((file) => [file, integrity(read(file))]));
// peer.js imports its modules: each is checked through the page's import map.
const modules = Object.fromEntries(files.filter((file) => /^peer_.*\.js$/.test(file))
    .map((file) => [`./${file}`, integrity(read(file))]));
let page = fs.readFileSync(pageTemplate, 'utf8')
    .replace('{/*@INTEGRITY@*/}', JSON.stringify(ran))
    .replace('@GLIMTOK_JS_INTEGRITY@', ran['glimtok.js'])
    .replace('{"integrity": {}}', JSON.stringify({integrity: modules}))
    .replace('@TAB_ICON@', 'data:image/png;base64,' + fs.readFileSync(tabIcon).toString('base64'));
// The page's policy: the site's own files, its inline scripts (the start and the import
// map) by their hashes, WebAssembly compiled, the cursor's mask a data image; nothing else.
const inline = [...page.matchAll(/<script(?: type="importmap")?>([\s\S]*?)<\/script>/g)]
    .map((script) => `'${integrity(script[1])}'`);
if (inline.length !== 2) throw new Error(`finish_site: ${inline.length} inline scripts, not 2`);
const policy = [
  "default-src 'self'", `script-src 'self' ${inline.join(' ')} 'wasm-unsafe-eval'`,
  "style-src 'self'", "img-src 'self' data:", "object-src 'none'", "base-uri 'none'",
  "form-action 'none'",
].join('; ');
page = page.replace('@CONTENT_SECURITY_POLICY@', policy);
fs.writeFileSync(path.join(site, 'index.html'), page);

const hash = crypto.createHash('sha256');
for (const file of files) {
  hash.update(file + '\0');
  hash.update(read(file));
}
// The page is cached under its folder's address too, which serves index.html.
const cached = ['./', ...files];
const hashes = cached.map((file) => integrity(read(file === './' ? 'index.html' : file)));
const list = (names) => names.map((name) => `'${name}'`).join(', ');
fs.writeFileSync(path.join(site, 'sw.js'), fs.readFileSync(workerTemplate, 'utf8')
    .replace('@VERSION@', hash.digest('hex').slice(0, 16)).replace('@FILES@', list(cached))
    .replace('@HASHES@', list(hashes)));
