// Builds the page into a folder (node web/tools/build-page.mjs build-web):
// the page (app.mjs), the engine's worker (worker.mjs) and the API alone
// (vigil.mjs, for other pages) bundled by esbuild from web/app and web/src
// with their npm packages, the engine module from web/dist, and
// chessground's board styles. Nothing is fetched at run time.
import { build } from 'esbuild';
import { copyFile, mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const web = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const out = resolve(process.argv[2] ?? 'build-web');
const engineFiles = ['vigil-engine.mjs', 'vigil-engine.wasm', 'vigil-engine.worker.js'];

await mkdir(join(out, 'engine'), { recursive: true });
await build({
  entryPoints: { app: join(web, 'app/main.mjs'), worker: join(web, 'src/worker.mjs'), vigil: join(web, 'src/vigil.mjs') },
  outdir: out,
  outExtension: { '.js': '.mjs' },
  bundle: true,
  format: 'esm',
  platform: 'browser',
  target: 'es2022',
  minify: true,
  sourcemap: true,
  // The worker's Node.js branch is never taken in a browser.
  external: ['node:*', './load-node.mjs'],
  logLevel: 'warning',
});
for (const file of engineFiles) await copyFile(join(web, 'dist', file), join(out, 'engine', file));
const styles = ['chessground.base.css', 'chessground.brown.css', 'chessground.cburnett.css']
  .map((name) => join(web, 'node_modules/chessground/assets', name));
const css = (await Promise.all([...styles, join(web, 'app/style.css')].map((file) => readFile(file, 'utf8')))).join('\n');
await writeFile(join(out, 'style.css'), css);
await copyFile(join(web, 'app/index.html'), join(out, 'index.html'));
console.log(`page built in ${out}`);
