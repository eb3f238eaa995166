#!/usr/bin/env node
// The page's script and WebAssembly, gzipped at level 9 as a server would send them,
// together within the page's budget.
// Usage: node size_budget_test.mjs --site DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// 68 KiB since the graphics library drew by whole row runs (64 KiB before).
const kBudget = 69632;
const site = process.argv[process.argv.indexOf('--site') + 1];
let total = 0;
for (const name of ['glimtok.js', 'glimtok.wasm']) {
  const file = path.join(site, name);
  if (!fs.existsSync(file)) {
    console.error(`${file} is missing: build the site first (the web preset)`);
    process.exit(1);
  }
  const size = zlib.gzipSync(fs.readFileSync(file), {level: 9}).length;
  console.log(`${name}: ${size} B gzipped`);
  total += size;
}
console.log(`together: ${total} B of ${kBudget} B`);
if (total > kBudget) {
  console.error(`over the budget by ${total - kBudget} B`);
  process.exit(1);
}
