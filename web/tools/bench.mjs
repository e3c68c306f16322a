// The bench of the WebAssembly vigil-tool under Node.js:
//   node web/tools/bench.mjs BUILD_FOLDER [DEPTH]
// prints what `vigil-tool bench` prints; its node count is the engine's
// behaviour signature, the same as the native build's.
import { join, resolve } from 'node:path';
import { createNodeModule } from '../src/load-node.mjs';

const [folder = 'build-wasm', depth] = process.argv.slice(2);
const dir = resolve(folder);
const tool = await createNodeModule(join(dir, 'vigil-tool.mjs'), join(dir, 'vigil-tool.wasm'));
process.exitCode = tool.callMain(depth === undefined ? ['bench'] : ['bench', depth]);
