// The engine's worker: a Web Worker in a browser, a worker thread under
// Node.js. It loads the engine module, answers the API's requests one at a
// time, in order, and sends the lines of a think as they come. While a think
// runs it takes no message: a stop comes through the shared memory instead
// (timer-cells.mjs), which the API writes directly.
import { EngineSession, PositionError } from './session.mjs';

const isNode = typeof process === 'object' && process.versions?.node !== undefined && typeof importScripts !== 'function';
const port = isNode ? (await import('node:worker_threads')).parentPort : self;
const post = (message) => port.postMessage(message);
const listen = (handler) => isNode ? port.on('message', handler) : (port.onmessage = (event) => handler(event.data));

async function loadModule(engineUrl) {
  if (isNode) {
    const { createNodeModule } = await import('./load-node.mjs');
    const { fileURLToPath } = await import('node:url');
    const jsPath = fileURLToPath(engineUrl);
    return createNodeModule(jsPath, jsPath.replace(/\.mjs$/, '.wasm'));
  }
  const { default: factory } = await import(engineUrl);
  return factory({
    locateFile: (file) => new URL(file, engineUrl).href,
    mainScriptUrlOrBlob: engineUrl,
  });
}

let session = null;

const requests = {
  async init({ engineUrl, hashBytes }) {
    const module = await loadModule(engineUrl);
    session = new EngineSession(module);
    if (hashBytes) session.newGame(hashBytes);
    return { buffer: session.timer.buffer, address: session.timer.address, defaults: session.core.defaultOptions() };
  },
  newGame({ hashBytes }) { return { hashBytes: session.newGame(hashBytes) }; },
  position({ fen, moves }) { session.setPosition(fen, moves); return {}; },
  think(limits) { return session.think(limits, (line) => post({ type: 'line', id: limits.id, line })); },
  setOptions({ values }) { session.core.setOptions(values); return {}; },
};

// Requests run strictly in order, each to its end, async ones included.
let queue = Promise.resolve();
listen((message) => {
  queue = queue.then(async () => {
    try {
      const result = await requests[message.type](message);
      post({ type: 'reply', id: message.id, result });
    } catch (error) {
      post({ type: 'reply', id: message.id, error: { message: error.message, position: error instanceof PositionError } });
    }
  });
});
