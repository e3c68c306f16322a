// Loading an emscripten ES module under Node.js. Its Node.js code still
// uses CommonJS names (require, __dirname), which an ES module does not
// have: they are given to it here, as globals, before the factory runs.
import { createRequire } from 'node:module';
import { readFile } from 'node:fs/promises';
import { dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

// Imports the factory at `jsPath` and creates the module with its wasm file.
export async function createNodeModule(jsPath, wasmPath, settings = {}) {
  globalThis.require ??= createRequire(import.meta.url);
  globalThis.__dirname ??= dirname(fileURLToPath(import.meta.url));
  const { default: factory } = await import(pathToFileURL(jsPath).href);
  return factory({ wasmBinary: await readFile(wasmPath), ...settings });
}
