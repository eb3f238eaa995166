#!/usr/bin/env node
// Serves a folder on 127.0.0.1 at a free port and prints its address.
// Usage: scripts/serve-site.mjs [FOLDER]   (default: build/web/site)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
};

// Only files inside the folder are served; a path that leaves it is not found.
export function serveSite(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      name = '';
    }
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!name.startsWith('/') || !file.startsWith(root + path.sep)) {
      response.writeHead(404).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'content-type': kTypes[path.extname(file)] || 'application/octet-stream',
        'cache-control': 'no-cache',
      });
      response.end(request.method === 'HEAD' ? undefined : data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({server, url: `http://127.0.0.1:${server.address().port}/`});
    });
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] || 'build/web/site';
  if (!fs.existsSync(path.join(folder, 'index.html'))) {
    console.error(`serve-site: ${folder}/index.html is missing; build the web preset first`);
    process.exit(1);
  }
  const {url} = await serveSite(folder);
  console.log(url);
}
