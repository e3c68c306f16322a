// The engine module's host, on the thread that runs it: loads the
// WebAssembly module, trades the host's callbacks for the engine's
// operations through EngineInit and calls those operations. Everything here
// is synchronous; a think runs inside go() and reports through the handlers.
//
// Table layout (4-byte slots, WebAssembly pointers are 32 bits):
//   HostCallbacks    0 unused, 1 SetTimer, 2 ReportLine, 3 ReportCurrentMove,
//                    4 ReportNodes, 5 ProbeEndgame, 6 unused
//   EngineFunctions  0 NewGame, 1 FreeHash, 2 SetPosition, 3 PlayMove,
//                    4 SetTimeControl, 5 (the host's), 6 SetMoveNumber, 7 Go,
//                    8 PonderHit, 9 StopNow, 10 TimeUp, 11 SetOptions,
//                    12 GetDefaultOptions, 13 ClearHash

export const LineLength = 19;
export const NullMove = 0x0c0c;
export const OptionCount = 7;

const CallbackSlots = 7;
const OperationSlots = 14;
const TextRoom = 128;  // the engine keeps 80 bytes of a position text

const Operation = {
  NewGame: 0, FreeHash: 1, SetPosition: 2, PlayMove: 3, SetTimeControl: 4, SetMoveNumber: 6, Go: 7,
  PonderHit: 8, StopNow: 9, TimeUp: 10, SetOptions: 11, GetDefaultOptions: 12, ClearHash: 13,
};

export class EngineCore {
  // `module` is what the emscripten factory gave; `handlers` may hold
  // setTimer(ms) -> int, line(report), currentMove(depth, move), nodes(n).
  constructor(module, handlers = {}) {
    this.module = module;
    this.handlers = handlers;
    const callbacks = module._malloc(CallbackSlots * 4);
    const functions = module._malloc(OperationSlots * 4);
    this.text = module._malloc(TextRoom);
    this.options = module._malloc(OptionCount * 4);
    this.view(Int32Array).fill(0, callbacks >> 2, (callbacks >> 2) + CallbackSlots);
    this.view(Int32Array).fill(0, functions >> 2, (functions >> 2) + OperationSlots);
    const slots = [
      0,
      module.addFunction((ms) => this.onSetTimer(ms), 'ii'),
      module.addFunction((linesDone, depth, score, elapsed, line, failHigh) =>
        this.onLine(linesDone, depth, score, elapsed, line, failHigh), 'iiiiiii'),
      module.addFunction((depth, move) => this.onCurrentMove(depth, move), 'viii'),
      module.addFunction((nodes) => { this.lastNodes = nodes >>> 0; this.handlers.nodes?.(this.lastNodes); }, 'vi'),
      0,
      0,
    ];
    this.view(Int32Array).set(slots, callbacks >> 2);
    module._EngineInit(callbacks, functions);
    this.functions = functions;
    this.operations = Array.from(this.view(Int32Array).subarray(functions >> 2, (functions >> 2) + OperationSlots));
    this.lastNodes = 0;
  }

  // A view of the module's memory; made anew, since the memory's buffer is
  // replaced whenever it grows.
  view(type) { return new type(this.module.wasmMemory.buffer); }

  call(slot, ...args) { return this.module.getWasmTableEntry(this.operations[slot])(...args); }

  newGame(hashBytes = 0) {
    this.call(Operation.FreeHash);
    return this.call(Operation.NewGame, hashBytes, 0) >>> 0;
  }
  // 0, or -1 for malformed text; null sets up the start position.
  setPosition(text) {
    if (text === null) return this.call(Operation.SetPosition, 0);
    const bytes = new TextEncoder().encode(text);
    if (bytes.length >= TextRoom) return -1;
    this.view(Uint8Array).set(bytes, this.text);
    this.view(Uint8Array)[this.text + bytes.length] = 0;
    return this.call(Operation.SetPosition, this.text);
  }
  playMove(move, promotionLetter = 0) { return this.call(Operation.PlayMove, move, promotionLetter); }
  setTimeControl(type, p1 = 0, p2 = 0, p3 = 0, p4 = 0) { this.call(Operation.SetTimeControl, type, p1, p2, p3, p4); }
  setMoveNumber(n) { this.call(Operation.SetMoveNumber, n); }
  go(lines = 1, mode = 0) { this.lastNodes = 0; return this.call(Operation.Go, lines, mode); }
  ponderHit() { return this.call(Operation.PonderHit); }
  stopNow() { return this.call(Operation.StopNow); }
  timeUp() { return this.call(Operation.TimeUp); }
  clearHash() { return this.call(Operation.ClearHash); }
  defaultOptions() {
    this.call(Operation.GetDefaultOptions, this.options);
    return Array.from(this.view(Int32Array).subarray(this.options >> 2, (this.options >> 2) + OptionCount));
  }
  setOptions(values) {
    this.view(Int32Array).set(values.slice(0, OptionCount), this.options >> 2);
    this.call(Operation.SetOptions, this.options);
  }

  onSetTimer(ms) { return this.handlers.setTimer?.(ms) ?? 0; }
  onCurrentMove(depth, move) { this.handlers.currentMove?.(depth, move & 0xffff); }
  onLine(linesDone, depth, score, elapsedMs, line, failHigh) {
    const moves = [];
    const first = line >> 1;
    for (let i = 0; i < LineLength; ++i) {
      const move = this.view(Uint16Array)[first + i];
      if (move === NullMove) break;
      moves.push(move);
    }
    this.handlers.line?.({ linesDone, depth, score, elapsedMs, moves, failHigh: failHigh !== 0, nodes: this.lastNodes });
    return 0;
  }
}
