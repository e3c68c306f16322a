// The bench's speed in WebAssembly against the native build, in one run:
//   node web/tools/bench-compare.mjs [DEPTH] [ROUNDS]
// runs build/vigil-tool bench, the wasm vigil-tool under Node.js and the
// same in headless Chromium (on its page's main thread), ROUNDS times each
// in turn, and prints each one's nodes per second, best of its rounds, and
// its share of native. Needs make build and make web; pin it to quiet cores
// (taskset) for figures worth comparing.
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { launchChromium } from './chromium.mjs';
import { serve } from './serve.mjs';

const [depth = '12', rounds = '3'] = process.argv.slice(2);
const field = (output, name) => Number(new RegExp(`^${name}: (\\d+)`, 'm').exec(output)?.[1]);

function native() { return execFileSync('build/vigil-tool', ['bench', depth], { encoding: 'utf8' }); }
function node() { return execFileSync(process.execPath, ['web/tools/bench.mjs', 'build-wasm', depth], { encoding: 'utf8' }); }

const server = await serve('build-wasm', 0);
const context = await launchChromium();
const page = context.pages()[0] ?? await context.newPage();
await page.goto(`http://localhost:${server.address().port}/bench`);
async function browser() {
  return page.evaluate(async (benchDepth) => {
    const { default: create } = await import('/vigil-tool.mjs');
    const lines = [];
    const tool = await create({ print: (text) => lines.push(text) });
    tool.callMain(['bench', benchDepth]);
    return lines.join('\n');
  }, depth);
}

const runs = { native, node, chromium: browser };
const best = {};
const signatures = new Set();
for (let round = 0; round < Number(rounds); ++round) {
  for (const [name, run] of Object.entries(runs)) {
    const output = await run();
    signatures.add(field(output, 'Nodes searched'));
    best[name] = Math.max(best[name] ?? 0, field(output, 'Nodes/second'));
  }
}
await context.close();
server.close();

console.log(`bench depth ${depth}, best of ${rounds}; nodes searched: ${[...signatures].join(', ')}`);
for (const [name, nps] of Object.entries(best))
  console.log(`${name.padEnd(9)} ${(nps / 1e6).toFixed(2)} M nodes/s  ${(nps / best.native).toFixed(2)} of native`);
const wasm = readFileSync('build-wasm/vigil-engine.wasm');
console.log(`vigil-engine.wasm: ${statSync('build-wasm/vigil-engine.wasm').size} bytes, ${gzipSync(wasm, { level: 9 }).length} gzipped`);
