// Vigil in a worker: the API for pages and for Node.js.
//
//   import { Vigil } from 'vigil-chess';
//   const vigil = await Vigil.create();
//   await vigil.position({ fen, moves: ['e2e4'] });     // rejects a wrong position, keeping the last
//   vigil.addEventListener('line', (e) => show(e.detail));
//   const { bestMove } = await vigil.think({ movetime: 1000 });  // or { depth: 12 }, { infinite: true }
//   vigil.stop();                                         // ends the current think at once
//
// The engine runs in its own worker; its search stays there and every
// request goes through one ordered queue. A think's lines arrive as 'line'
// events (and to the think's onLine) while it runs; its promise resolves
// with the best move, the move it expects in reply and the last line.
import { Cell, CellCount, requestStop } from './timer-cells.mjs';

const isNode = typeof process === 'object' && process.versions?.node !== undefined && typeof window === 'undefined';

async function startWorker(url) {
  if (isNode) {
    const { Worker } = await import('node:worker_threads');
    const worker = new Worker(url);
    // The worker keeps Node.js running only while a request waits for it.
    worker.unref();
    return {
      hold: (waiting) => (waiting ? worker.ref() : worker.unref()),
      send: (message) => worker.postMessage(message),
      listen: (handler) => worker.on('message', handler),
      fail: (handler) => worker.on('error', handler),
      terminate: () => worker.terminate(),
    };
  }
  const worker = new Worker(url, { type: 'module' });
  return {
    hold: () => {},
    send: (message) => worker.postMessage(message),
    listen: (handler) => worker.addEventListener('message', (event) => handler(event.data)),
    fail: (handler) => worker.addEventListener('error', (event) => handler(new Error(event.message ?? 'the engine worker failed'))),
    terminate: () => worker.terminate(),
  };
}

export class Vigil extends EventTarget {
  // workerUrl and engineUrl (vigil-engine.mjs, with its .wasm and
  // .worker.js beside it) default to this package's own files; hashBytes
  // sizes the transposition table (0: the engine's default, 20 MB).
  static async create({
    workerUrl = new URL('./worker.mjs', import.meta.url),
    engineUrl = new URL('../dist/vigil-engine.mjs', import.meta.url),
    hashBytes = 0,
  } = {}) {
    const vigil = new Vigil(await startWorker(workerUrl));
    const { buffer, address, defaults } = await vigil.request('init', { engineUrl: String(engineUrl), hashBytes });
    vigil.stopCells = { buffer, address };
    vigil.defaultOptions = defaults;
    return vigil;
  }

  constructor(worker) {
    super();
    this.worker = worker;
    this.pending = new Map();
    this.nextId = 1;
    this.thinking = 0;
    worker.listen((message) => this.receive(message));
    worker.fail((error) => {
      for (const { reject } of this.pending.values()) reject(error);
      this.pending.clear();
      this.dispatchEvent(new CustomEvent('error', { detail: error }));
    });
  }

  request(type, fields = {}, onLine = null) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, onLine });
      this.worker.hold(true);
      this.worker.send({ ...fields, type, id });
    });
  }

  receive(message) {
    const request = this.pending.get(message.id);
    if (message.type === 'line') {
      request?.onLine?.(message.line);
      this.dispatchEvent(new CustomEvent('line', { detail: message.line }));
      return;
    }
    if (!request) return;
    this.pending.delete(message.id);
    if (this.pending.size === 0) this.worker.hold(false);
    if (message.error) {
      const error = new Error(message.error.message);
      error.position = message.error.position;
      request.reject(error);
    } else {
      request.resolve(message.result);
    }
  }

  // A new game: the transposition table cleared (and resized with hashBytes).
  newGame({ hashBytes = 0 } = {}) { return this.request('newGame', { hashBytes }); }

  // The position to think on: FEN text (default: the start position) and
  // the moves played from it in long algebraic text ("e2e4", "e7e8q",
  // castling as "e1g1"). A malformed or impossible text or an illegal move
  // rejects, with a message that says what is wrong, and leaves the previous
  // position in place.
  position({ fen = null, moves = [] } = {}) { return this.request('position', { fen, moves: [...moves] }); }

  // Thinks on the position: { movetime: ms }, { depth: units } (two units
  // to a quiet ply, 1 to 60) or { infinite: true } (until stop()); lines: how
  // many best lines. Resolves with { bestMove, ponder, line, elapsedMs };
  // bestMove is null when the side to move has no legal move.
  think({ movetime, depth, infinite, lines = 1, onLine = null } = {}) {
    const cells = new Int32Array(this.stopCells.buffer, this.stopCells.address, CellCount);
    const stopGeneration = Atomics.load(cells, Cell.StopGeneration);
    this.thinking++;
    return this.request('think', { movetime, depth, infinite, lines, stopGeneration }, onLine)
      .finally(() => { this.thinking--; });
  }

  // Ends every think asked for so far, the running one at once; each
  // resolves with the best move found (one not yet begun thinks for a
  // moment, to have a move).
  stop() { requestStop(this.stopCells.buffer, this.stopCells.address); }

  // The engine's seven options (see the engine's documentation); the
  // defaults are in defaultOptions.
  setOptions(values) { return this.request('setOptions', { values: [...values] }); }

  terminate() { this.worker.terminate(); }
}

export { PositionError, readPosition, describeScore } from './session.mjs';
