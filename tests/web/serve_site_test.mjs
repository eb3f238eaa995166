#!/usr/bin/env node
// The site server against hostile requests: each is answered with its status
// and the server lives on to serve the page; nothing outside the folder is
// served, also through a symbolic link, nor while a folder and a link out are
// swapped under the same name; validators and gzip, the build's own beside a
// file only while it is that file's; the command
// keeps its port from run to run and moves, saying so, only when it is taken.
// Usage: serve_site_test.mjs   Exit status: 0 all passed, 1 a failure.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';
import { serveSite } from '../../scripts/serve-site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const serveScript = path.join(here, '../../scripts/serve-site.mjs');

// A site with a page and a script, and beside it a secret that links inside point to.
const top = fs.mkdtempSync(path.join(os.tmpdir(), 'glimtok-serve-'));
const site = path.join(top, 'site');
const kPage = '<!doctype html><title>Glim-Tok</title><script src="glimtok.js"></script>\n';
const kScript = 'console.log("glimtok");\n'.repeat(200);
fs.mkdirSync(path.join(site, 'empty'), {recursive: true});
fs.writeFileSync(path.join(site, 'index.html'), kPage);
fs.writeFileSync(path.join(site, 'glimtok.js'), kScript);
fs.writeFileSync(path.join(top, 'secret.txt'), 'secret\n');
fs.symlinkSync(path.join(top, 'secret.txt'), path.join(site, 'out.txt'));
fs.symlinkSync(top, path.join(site, 'up'));
fs.symlinkSync('glimtok.js', path.join(site, 'same.js'));

// Sends a raw request, so that anything can be sent; resolves to the status line's code,
// the headers and the body.
function raw(port, text) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.end(text));
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('error', reject);
    socket.on('close', () => {
      const all = Buffer.concat(chunks);
      const split = all.indexOf('\r\n\r\n');
      const head = all.subarray(0, split < 0 ? all.length : split).toString('latin1').split('\r\n');
      const headers = {};
      for (const line of head.slice(1)) {
        const colon = line.indexOf(':');
        headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
      }
      resolve({status: Number((head[0].match(/^HTTP\/1\.1 (\d+)/) || [])[1]), headers,
               body: split < 0 ? Buffer.alloc(0) : all.subarray(split + 4)});
    });
  });
}
const request = (port, method, target, headers = '') =>
  raw(port, `${method} ${target} HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n${headers}\r\n`);

const kCases = [
  {name: 'a NUL byte', target: '/%00', status: 400},
  {name: 'a NUL byte in a folder', target: '/empty/%00/index.html', status: 400},
  {name: 'an undecodable escape', target: '/%E0%A4%A', status: 400},
  {name: 'a missing file', target: '/nothing.js', status: 404},
  {name: 'a folder without a page', target: '/empty/', status: 404},
  {name: 'a folder named as a file', target: '/empty', status: 404},
  {name: 'dot segments', target: '/../secret.txt', status: 404},
  {name: 'escaped dot segments', target: '/%2e%2e/secret.txt', status: 404},
  {name: 'an escaped slash out', target: '/..%2fsecret.txt', status: 404},
  {name: 'a symbolic link out of the site', target: '/out.txt', status: 404},
  {name: 'a linked folder out of the site', target: '/up/secret.txt', status: 404},
  {name: 'a symbolic link inside the site', target: '/same.js', status: 200, body: kScript},
  {name: 'the page', target: '/', status: 200, body: kPage},
  {name: 'the page by name', target: '/index.html?v=1#x', status: 200, body: kPage},
  {name: 'HEAD', method: 'HEAD', target: '/glimtok.js', status: 200, body: ''},
  ...['POST', 'PUT', 'DELETE', 'OPTIONS', 'TRACE', 'PATCH', 'PROPFIND'].map((method) => (
      {name: method, method, target: '/index.html', status: 405, allow: 'GET, HEAD', body: ''})),
  {name: 'a malformed request line', raw: 'GET\r\n\r\n', status: 400},
];

// How long a folder and a link out of the site are swapped under one name, and by
// how many clients at once that name is asked for meanwhile.
const kSwapMs = 3000;
const kSwapClients = 8;

// Swaps site/swap between a folder of the site's and a link to one outside, on a
// thread of its own, so that the swaps fall between the server's steps.
const kSwapper = `
const fs = require('node:fs');
const {workerData: {inside, held, outside, until}, parentPort} = require('node:worker_threads');
let swaps = 0;
while (Date.now() < until) {
  fs.renameSync(inside, held);
  fs.symlinkSync(outside, inside);
  fs.unlinkSync(inside);
  fs.renameSync(held, inside);
  swaps += 1;
}
parentPort.postMessage(swaps);
`;

// Every answer for the swapped name while it is swapped: the file inside or not found.
async function swapRace(port) {
  const inside = path.join(site, 'swap');
  const outside = path.join(top, 'outside');
  fs.mkdirSync(inside);
  fs.mkdirSync(outside);
  fs.writeFileSync(path.join(inside, 'file.txt'), 'inside\n');
  fs.writeFileSync(path.join(outside, 'file.txt'), 'secret outside\n');
  const until = Date.now() + kSwapMs;
  const swapper = new Worker(kSwapper, {
    eval: true, workerData: {inside, held: path.join(top, 'held'), outside, until}});
  const swapped = new Promise((resolve, reject) => {
    swapper.once('message', resolve);
    swapper.once('error', reject);
  });
  const counts = {inside: 0, missing: 0, outside: 0, other: []};
  const client = async () => {
    while (Date.now() < until) {
      const got = await request(port, 'GET', '/swap/file.txt');
      if (got.body.includes('secret')) counts.outside += 1;
      else if (got.status === 200 && got.body.toString() === 'inside\n') counts.inside += 1;
      else if (got.status === 404) counts.missing += 1;
      else counts.other.push(got.status);
    }
  };
  await Promise.all(Array.from({length: kSwapClients}, client));
  return {...counts, swaps: await swapped};
}

async function main() {
  const faults = [];
  const {server, url} = await serveSite(site);
  const port = new URL(url).port;
  try {
    for (const testCase of kCases) {
      const got = testCase.raw ? await raw(port, testCase.raw)
                               : await request(port, testCase.method || 'GET', testCase.target);
      const problems = [];
      if (got.status !== testCase.status) problems.push(`status ${got.status}`);
      if (testCase.allow !== undefined && got.headers.allow !== testCase.allow) {
        problems.push(`Allow "${got.headers.allow}"`);
      }
      if (testCase.body !== undefined && got.body.toString() !== testCase.body) {
        problems.push(`a body of ${got.body.length} bytes`);
      }
      if (got.body.includes('secret')) problems.push('the secret outside the site was served');
      if (problems.length) {
        faults.push(`${testCase.name} (${testCase.target || 'raw'}): ${problems.join(', ')}, ` +
                    `not ${testCase.status}`);
      }
    }

    // After all of that the page still loads, with validators; asked again it is 304.
    const page = await request(port, 'GET', '/');
    if (page.status !== 200 || page.body.toString() !== kPage) {
      faults.push(`after the hostile requests the page is ${page.status}`);
    }
    const {etag} = page.headers;
    if (!etag || !page.headers['last-modified']) faults.push('the page has no validators');
    const again = await request(port, 'GET', '/', `if-none-match: ${etag}\r\n`);
    if (again.status !== 304 || again.body.length) {
      faults.push(`asked again with its ETag the page is ${again.status}`);
    }
    fs.writeFileSync(path.join(site, 'index.html'), kPage + '<!-- changed -->\n');
    const changed = await request(port, 'GET', '/', `if-none-match: ${etag}\r\n`);
    if (changed.status !== 200 || changed.headers.etag === etag) {
      faults.push(`once changed, the page with its old ETag is ${changed.status}`);
    }
    fs.writeFileSync(path.join(site, 'index.html'), kPage);

    // gzip where the client takes it, the same bytes once unpacked.
    const packed = await request(port, 'GET', '/glimtok.js', 'accept-encoding: br, gzip\r\n');
    if (packed.headers['content-encoding'] !== 'gzip' ||
        zlib.gunzipSync(packed.body).toString() !== kScript || packed.body.length >= kScript.length) {
      faults.push(`glimtok.js asked for gzip: encoding "${packed.headers['content-encoding']}", ` +
                  `${packed.body.length} bytes`);
    }
    const plain = await request(port, 'GET', '/glimtok.js');
    if (plain.headers['content-encoding'] || plain.body.toString() !== kScript) {
      faults.push('glimtok.js without gzip asked for was not sent as it is');
    }

    // The build's own gzip beside a file (NAME.gz) is sent as it is while it unpacks to the
    // file; any other is passed over for zlib's. Each case makes what lies beside the file
    // and gives the bytes that it wrote there, if any.
    const write = (file, bytes) => (fs.writeFileSync(file, bytes), bytes);
    const gzipAt1 = (text) => zlib.gzipSync(text, {level: 1});
    const kBeside = [
      {name: 'a current one', sent: true, make: (gz, text) => write(gz, gzipAt1(text))},
      {name: 'a stale, shorter one', make: (gz, text) => write(gz, gzipAt1(text.slice(1)))},
      {name: 'a stale, longer one', make: (gz, text) => write(gz, gzipAt1(text + ';'))},
      {name: 'not a gzip', make: (gz) => write(gz, Buffer.from('not a gzip\n'))},
      {name: 'a folder', make: (gz) => fs.mkdirSync(gz)},
      {name: 'a FIFO', make: (gz) => execFileSync('mkfifo', [gz])},
      {name: 'a link to a current one', make: (gz, text) => {
        fs.symlinkSync(path.join(top, 'linked.gz'), gz);
        return write(path.join(top, 'linked.gz'), gzipAt1(text));
      }},
    ];
    for (const [i, beside] of kBeside.entries()) {
      const name = `beside${i}.js`;
      const text = `console.log(${i});\n`.repeat(300);
      fs.writeFileSync(path.join(site, name), text);
      const written = beside.make(path.join(site, `${name}.gz`), text);
      const got = await request(port, 'GET', `/${name}`, 'accept-encoding: gzip\r\n');
      let unpacked = false;
      try {
        unpacked = got.headers['content-encoding'] === 'gzip' &&
                   zlib.gunzipSync(got.body).toString() === text;
      } catch {
        // Not a gzip at all.
      }
      const sentBeside = Boolean(written) && got.body.equals(written);
      if (!unpacked || sentBeside !== Boolean(beside.sent)) {
        faults.push(`${name} with ${beside.name} beside it: ${unpacked ? '' : 'not '}a gzip of ` +
                    `the file, ${sentBeside ? '' : 'not '}the one beside it`);
      }
    }

    // A link to a FIFO outside: 404, and never opened, which a writer waiting on it would see.
    execFileSync('mkfifo', [path.join(top, 'fifo')]);
    fs.symlinkSync(path.join(top, 'fifo'), path.join(site, 'fifo'));
    const writer = spawn('sh', ['-c', 'echo opened > "$0"', path.join(top, 'fifo')]);
    const writerEnded = new Promise((resolve) => writer.on('exit', () => resolve(true)));
    const fifo = await request(port, 'GET', '/fifo');
    if (fifo.status !== 404) faults.push(`a link to a FIFO outside is ${fifo.status}, not 404`);
    const opened = await Promise.race([writerEnded,
                                       new Promise((resolve) => setTimeout(resolve, 300, false))]);
    if (opened) faults.push('a FIFO outside the site, named by a link inside, was opened');
    writer.kill();
    fs.unlinkSync(path.join(site, 'fifo'));

    const race = await swapRace(port);
    const asked = race.inside + race.missing + race.outside + race.other.length;
    console.log(`# ${asked} requests over ${race.swaps} swaps: ${race.inside} inside, ` +
                `${race.missing} not found, ${race.outside} outside, ${race.other.length} other`);
    if (race.outside) faults.push(`while swapped, ${race.outside} of ${asked} served the outside`);
    if (race.other.length) {
      faults.push(`while swapped, ${race.other.length} of ${asked} were answered ` +
                  `${[...new Set(race.other)].join(', ')}, neither the file nor 404`);
    }
    if (race.swaps < 100 || race.inside === 0 || race.missing === 0) {
      faults.push(`the swaps did not race the requests: ${race.swaps} swaps, ` +
                  `${race.inside} inside, ${race.missing} not found`);
    }
  } finally {
    server.close();
  }

  // The command: the same port each run while it is free; taken, another, and it says so.
  const free = await new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const {port: found} = probe.address();
      probe.close(() => resolve(found));
    });
  });
  const start = () => new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [serveScript, '--port', String(free), site]);
    const run = {child, url: '', error: ''};
    let output = '';
    child.stdout.on('data', (data) => {
      output += data;
      if (output.includes('\n')) resolve({...run, url: output.trim()});
    });
    child.stderr.on('data', (data) => { run.error += data; });
    child.on('exit', (code) => reject(new Error(`serve-site exited with ${code}: ${run.error}`)));
    run.stop = () => new Promise((done) => {
      child.removeAllListeners('exit');
      child.on('exit', done);
      child.kill();
    });
    run.stderr = () => run.error;
  });
  const first = await start();
  const second = await start();
  if (first.url !== `http://127.0.0.1:${free}/` || first.stderr()) {
    faults.push(`the first run served at ${first.url} saying "${first.stderr()}"`);
  }
  if (second.url === first.url || !second.url.startsWith('http://127.0.0.1:') ||
      !second.stderr().includes(`port ${free} is taken`)) {
    faults.push(`with its port taken the second run served at ${second.url} saying ` +
                `"${second.stderr()}"`);
  }
  await first.stop();
  await second.stop();
  const third = await start();
  if (third.url !== first.url) faults.push(`run again once free, it served at ${third.url}`);
  await third.stop();

  fs.rmSync(top, {recursive: true, force: true});
  for (const fault of faults) console.log(`not ok - ${fault}`);
  if (!faults.length) console.log(`ok - ${kCases.length} hostile requests and the page after them`);
  return faults.length ? 1 : 0;
}

process.exit(await main());
