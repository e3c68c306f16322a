// The ints in the module's shared memory through which the host's timer
// thread (think_timer.cpp) is armed and through which any thread, the page's
// included, stops a think that is running. All access is with Atomics.
export const Cell = { Sequence: 0, TimeoutMs: 1, Arming: 2, Stop: 3, StopGeneration: 4 };
export const CellCount = 8;

// Stops a think from any thread that holds the memory's buffer: counts the
// stop (so a think that has not begun yet sees it) and wakes the timer
// thread, which calls StopNow.
export function requestStop(buffer, address) {
  const cells = new Int32Array(buffer, address, CellCount);
  Atomics.add(cells, Cell.StopGeneration, 1);
  Atomics.store(cells, Cell.Stop, 1);
  Atomics.add(cells, Cell.Sequence, 1);
  Atomics.notify(cells, Cell.Sequence);
}

export class TimerCells {
  constructor(module) {
    this.module = module;
    this.address = module._malloc(CellCount * 4);
    this.cells().fill(0);
  }
  // A fresh view each time: the buffer is replaced when the memory grows.
  cells() { return new Int32Array(this.module.wasmMemory.buffer, this.address, CellCount); }
  get buffer() { return this.module.wasmMemory.buffer; }

  arm(ms) { this.set(ms); }
  cancel() { this.set(0); }
  stopGeneration() { return Atomics.load(this.cells(), Cell.StopGeneration); }

  set(ms) {
    const cells = this.cells();
    Atomics.store(cells, Cell.TimeoutMs, ms);
    Atomics.add(cells, Cell.Arming, 1);
    Atomics.add(cells, Cell.Sequence, 1);
    Atomics.notify(cells, Cell.Sequence);
  }
}
