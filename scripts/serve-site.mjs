#!/usr/bin/env node
// Serves a folder on 127.0.0.1 and prints its address.
// Usage: scripts/serve-site.mjs [--port N] [FOLDER]   (default: build/web/site, port 8127)
// The port stays the same from run to run, so that the page's saved settings
// (they belong to the address) stay too; only when it is taken does the
// server move to a free one, and it says so on standard error.
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

export const kDefaultPort = 8127;

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};
const kAlreadyCompressed = new Set(['.png']);
const kMethods = 'GET, HEAD';

// A page's own Content-Security-Policy, which it declares: sent as a header too, so
// that it also holds from the first byte (the declared one holds only after it).
function policyOf(page) {
  const declared = page.toString('utf8').match(
      /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/);
  return declared ? declared[1] : null;
}

// Never waits on a FIFO or takes a terminal for its own.
const kOpenFlags = fs.constants.O_RDONLY | fs.constants.O_NONBLOCK | fs.constants.O_NOCTTY;

// A file's bytes gzipped as sent: the build's own NAME.gz beside it (packed by zopfli,
// still plain gzip, a fifteenth smaller than zlib's best), as long as it is a regular
// file there (no link) that unpacks to exactly these bytes, so that one left from
// another build is passed over; else zlib's at level 9.
export function gzipOf(file, data) {
  let fd;
  try {
    fd = fs.openSync(file + '.gz', kOpenFlags | fs.constants.O_NOFOLLOW);
    if (fs.fstatSync(fd).isFile()) {
      const packed = fs.readFileSync(fd);
      if (zlib.gunzipSync(packed, {maxOutputLength: data.length + 1}).equals(data)) return packed;
    }
  } catch {
    // None beside it, or not a gzip of anything like it.
  } finally {
    if (fd !== undefined) fs.closeSync(fd);
  }
  return zlib.gzipSync(data, {level: 9});
}

// One file as served: its bytes, gzipped beside them, and a validator of its
// content, kept while the file (its device and inode), size and time stay as they were.
const cache = new Map();
function load(opened) {
  const {file, fd, stat} = opened;
  const known = cache.get(file);
  if (known && known.dev === stat.dev && known.ino === stat.ino && known.size === stat.size &&
      known.mtimeMs === stat.mtimeMs) {
    return known;
  }
  const data = fs.readFileSync(fd);
  const entry = {
    dev: stat.dev,
    ino: stat.ino,
    size: stat.size,
    mtimeMs: stat.mtimeMs,
    data,
    gzip: kAlreadyCompressed.has(path.extname(file)) ? null : gzipOf(file, data),
    etag: '"' + crypto.createHash('sha256').update(data).digest('base64url').slice(0, 22) + '"',
    modified: stat.mtime.toUTCString(),
    policy: path.extname(file) === '.html' ? policyOf(data) : null,
  };
  cache.set(file, entry);
  return entry;
}

// The file that a request names, opened once: what was opened is checked (its real
// path, through the descriptor) and is what is read, so that a link swapped in after
// a check cannot lead out of the folder. A status when there is none; else the open
// descriptor, which the caller closes.
function open(root, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch {
    return {status: 400};
  }
  if (!name.startsWith('/') || name.includes('\0')) return {status: 400};
  const wanted = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
  let fd;
  try {
    // Nothing outside is opened while the folder stands still (a device that a link
    // names could act on being opened); the check of what was opened is the one that holds.
    if (!fs.realpathSync(wanted).startsWith(root + path.sep)) return {status: 404};
    fd = fs.openSync(wanted, kOpenFlags);
  } catch {
    // Gone, never there, or no way to it: not found alike.
    return {status: 404};
  }
  try {
    const file = fs.readlinkSync(`/proc/self/fd/${fd}`);
    const stat = fs.fstatSync(fd);
    if (file.startsWith(root + path.sep) && stat.isFile()) return {file, fd, stat};
  } catch {
    // Without the descriptor's path nothing can be shown to lie inside.
  }
  fs.closeSync(fd);
  return {status: 404};
}

function refuse(response, status, headers = {}) {
  response.writeHead(status, {...headers, 'content-length': 0}).end();
}

function answer(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    refuse(response, 405, {allow: kMethods});
    return;
  }
  const opened = open(root, request.url);
  if (opened.status) {
    refuse(response, opened.status);
    return;
  }
  let entry;
  try {
    entry = load(opened);
  } finally {
    fs.closeSync(opened.fd);
  }
  const headers = {
    'content-type': kTypes[path.extname(opened.file)] || 'application/octet-stream',
    // Always asked again, and answered 304 while unchanged.
    'cache-control': 'no-cache',
    'etag': entry.etag,
    'last-modified': entry.modified,
    'x-content-type-options': 'nosniff',
  };
  if (entry.policy) headers['content-security-policy'] = entry.policy;
  const tags = (request.headers['if-none-match'] || '').split(',').map((tag) => tag.trim());
  if (tags.includes(entry.etag) || tags.includes('*')) {
    response.writeHead(304, headers).end();
    return;
  }
  let body = entry.data;
  if (entry.gzip) {
    headers.vary = 'Accept-Encoding';
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      headers['content-encoding'] = 'gzip';
      body = entry.gzip;
    }
  }
  headers['content-length'] = body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
}

// Only regular files inside the folder are served, by GET and HEAD; a path
// that leaves it (also through a symbolic link) is not found. A fault while
// answering fails that request alone.
export function serveSite(folder, {port = 0} = {}) {
  const root = fs.realpathSync(path.resolve(folder));
  const server = http.createServer((request, response) => {
    try {
      answer(root, request, response);
    } catch (error) {
      if (response.headersSent) {
        response.destroy();
      } else {
        refuse(response, 500);
      }
    }
  });
  server.on('clientError', (error, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nconnection: close\r\n\r\n');
  });
  const listen = (at) => new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(at, '127.0.0.1', () => {
      server.off('error', reject);
      resolve({server, url: `http://127.0.0.1:${server.address().port}/`});
    });
  });
  return listen(port).catch((error) => {
    if (error.code !== 'EADDRINUSE' || port === 0) throw error;
    return listen(0).then((served) => ({...served, moved: true}));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let port = kDefaultPort;
  if (args[0] === '--port') {
    port = Number(args[1]);
    args.splice(0, 2);
    if (!Number.isInteger(port) || port < 0 || port > 65535) {
      console.error('serve-site: --port takes a number from 0 to 65535');
      process.exit(2);
    }
  }
  const folder = args[0] || 'build/web/site';
  if (!fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`serve-site: ${folder}/index.html is missing; build the web preset first`);
    process.exit(1);
  }
  const {url, moved} = await serveSite(folder, {port});
  if (moved) {
    console.error(`serve-site: port ${port} is taken, so the page moves to ${url}; ` +
                  'its saved settings (such as Mute) belong to each address');
  }
  console.log(url);
}
