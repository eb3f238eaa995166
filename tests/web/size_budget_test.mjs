#!/usr/bin/env node
// The page's script and WebAssembly, gzipped as the site server sends them (the build's
// zopfli packing beside each, checked to unpack to it), together within the page's budget.
// Usage: node size_budget_test.mjs --site DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { gzipOf } from '../../scripts/serve-site.mjs';

const kBudget = 65536;
const site = process.argv[process.argv.indexOf('--site') + 1];
let total = 0;
for (const name of ['glimtok.js', 'glimtok.wasm']) {
  const file = path.join(site, name);
  if (!fs.existsSync(file)) {
    console.error(`${file} is missing: build the site first (the web preset)`);
    process.exit(1);
  }
  const data = fs.readFileSync(file);
  const sent = gzipOf(file, data).length;
  const zlibs = zlib.gzipSync(data, {level: 9}).length;
  console.log(`${name}: ${sent} B gzipped as sent (zlib at level 9: ${zlibs} B)`);
  total += sent;
}
console.log(`together: ${total} B of ${kBudget} B`);
if (total > kBudget) {
  console.error(`over the budget by ${total - kBudget} B`);
  process.exit(1);
}
