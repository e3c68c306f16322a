// Before npm pack: the engine module must have been built into dist/.
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const dist = join(dirname(fileURLToPath(import.meta.url)), '..', 'dist');
const missing = ['vigil-engine.mjs', 'vigil-engine.wasm', 'vigil-engine.worker.js'].filter((file) => !existsSync(join(dist, file)));
if (missing.length > 0) {
  console.error(`web/dist/ lacks ${missing.join(', ')}: run make web in the tree first`);
  process.exit(1);
}
