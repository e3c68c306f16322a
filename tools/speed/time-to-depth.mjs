#!/usr/bin/env node
// Time to depth on several search threads. For each bench position (the
// FENs of common/bench_positions.cpp) the engine thinks for a fixed time
// (`go movetime MS`) after `ucinewgame`; of its `info` lines, the first
// one of each depth gives the time and the node count at which the think
// first reported that depth (the closing line, which repeats the best
// line, is not a report). A run on N threads is then compared with the run
// on one thread: per position at the deepest depth both reported, the
// ratio of the N-thread time to the one-thread time (and of the node
// counts, which on N threads are the sum over all threads); the figure is
// the geometric mean over the positions. A position whose one-thread time
// there is under 20 ms is left out (its time is mostly noise), and so is a
// position without a depth in common.
//
// One thread always runs first, as the reference; each thread count gets
// an engine process of its own. Give each engine thread a core of its own
// (--cores, passed to taskset -c for the engine).
//
// usage: node tools/speed/time-to-depth.mjs [--engine CMD] [--threads 1,2,4]
//          [--movetime MS] [--hash MB] [--cores LIST] [--positions FILE] [--json FILE]
//        node tools/speed/time-to-depth.mjs --compare ONE.json MANY.json
// --engine is split at spaces (default build/vigil); --compare compares the
// one-thread run of ONE (or its only run) with every run of MANY, as saved
// by --json.
import { readFileSync, writeFileSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const DEFAULTS = {
  engine: join(root, 'build', 'vigil'),
  positions: join(root, 'common', 'bench_positions.cpp'),
  threads: [1],
  movetime: 1000,
  hash: 64,
  cores: null,
  json: null,
};
// A position whose one-thread time to the compared depth is below this is left out.
export const SHORTEST_REFERENCE_MS = 20;
// How long past its movetime a think may take before the engine counts as hung.
const THINK_GRACE_MS = 10000;
const READY_TIMEOUT_MS = 30000;

// The FENs of the bench's position table: its quoted strings, one a line.
export function benchFens(source) {
  return [...source.matchAll(/^\s*"([^"]+)",/gm)].map((m) => m[1]);
}

// The depth, node count and time of a UCI `info` line, or null when it
// lacks any of them (the current-move lines, `info string`). The text of
// `string` runs to the end of the line and is not read.
export function parseInfo(line) {
  const tokens = line.trim().split(/\s+/);
  if (tokens[0] !== 'info') return null;
  const fields = {};
  for (let i = 1; i < tokens.length - 1; i++) {
    if (tokens[i] === 'string') break;
    if (['depth', 'nodes', 'time'].includes(tokens[i]) && /^\d+$/.test(tokens[i + 1])) {
      fields[tokens[i]] = Number(tokens[i + 1]);
      i++;
    }
  }
  const { depth, nodes, time } = fields;
  if (depth === undefined || nodes === undefined || time === undefined) return null;
  return { depth, nodes, ms: time };
}

// Per depth, the time and nodes of the first line of a think that reported
// it. The think's last line is left out: at its end the engine shows its
// best line once more, at the depth of the iteration it was in, which a
// think stopped by its time had not reached (it would count as reached at
// the movetime, in every run alike).
export function firstReports(lines) {
  const reports = lines.map(parseInfo).filter(Boolean).slice(0, -1);
  const depths = {};
  for (const { depth, ms, nodes } of reports) if (!(depth in depths)) depths[depth] = { ms, nodes };
  return depths;
}

const geometricMean = (values) => Math.exp(values.reduce((sum, v) => sum + Math.log(v), 0) / values.length);

// One run against the reference run, position by position (the two must
// hold the same positions in the same order).
export function compareRuns(one, many, shortestMs = SHORTEST_REFERENCE_MS) {
  if (one.positions.length !== many.positions.length) {
    throw new Error(`the runs hold ${one.positions.length} and ${many.positions.length} positions`);
  }
  const used = [];
  const left = { noCommonDepth: 0, short: 0 };
  one.positions.forEach((a, i) => {
    const b = many.positions[i];
    if (a.fen !== b.fen) throw new Error(`position ${i + 1} differs: ${a.fen} and ${b.fen}`);
    const common = Object.keys(a.depths).map(Number).filter((d) => d in b.depths);
    if (common.length === 0) {
      left.noCommonDepth++;
      return;
    }
    const depth = Math.max(...common);
    const [x, y] = [a.depths[depth], b.depths[depth]];
    if (x.ms < shortestMs) {
      left.short++;
      return;
    }
    // A time of 0 ms is taken as 1 ms, below the clock's resolution.
    used.push({ index: i, depth, timeRatio: Math.max(y.ms, 1) / x.ms, nodeRatio: Math.max(y.nodes, 1) / Math.max(x.nodes, 1) });
  });
  return {
    threads: many.threads,
    positions: used.length,
    of: one.positions.length,
    left,
    timeRatio: used.length ? geometricMean(used.map((u) => u.timeRatio)) : null,
    nodeRatio: used.length ? geometricMean(used.map((u) => u.nodeRatio)) : null,
    meanDepth: used.length ? used.reduce((sum, u) => sum + u.depth, 0) / used.length : null,
    used,
  };
}

export function formatComparison(c, shortestMs = SHORTEST_REFERENCE_MS) {
  const head = `${c.threads} thread${c.threads === 1 ? '' : 's'}:`;
  const leftOut = [];
  if (c.left.short) leftOut.push(`${c.left.short} under ${shortestMs} ms on one thread`);
  if (c.left.noCommonDepth) leftOut.push(`${c.left.noCommonDepth} without a depth in common`);
  const over = `over ${c.positions} of ${c.of} positions${leftOut.length ? ` (left out: ${leftOut.join(', ')})` : ''}`;
  if (c.timeRatio === null) return `${head} no position to compare ${over}`;
  return `${head} time to depth ${c.timeRatio.toFixed(3)}, nodes ${c.nodeRatio.toFixed(3)}, mean depth ${c.meanDepth.toFixed(1)}, ${over}`;
}

// The number of processors in a taskset list such as "1,2" or "3-6,9".
export function coreCount(list) {
  let count = 0;
  for (const part of list.split(',')) {
    const m = /^(\d+)(?:-(\d+))?$/.exec(part.trim());
    if (!m || (m[2] !== undefined && Number(m[2]) < Number(m[1]))) throw new Error(`not a core list: ${list}`);
    count += m[2] === undefined ? 1 : Number(m[2]) - Number(m[1]) + 1;
  }
  return count;
}

// A UCI engine process; until() collects its lines up to the first one
// that starts with the prefix.
class Engine {
  constructor(command, cores) {
    const argv = cores ? ['taskset', '-c', cores, ...command] : command;
    this.child = spawn(argv[0], argv.slice(1), { stdio: ['pipe', 'pipe', 'inherit'] });
    this.lines = [];
    this.waiter = null;
    this.failure = null;
    createInterface({ input: this.child.stdout }).on('line', (line) => {
      this.lines.push(line);
      if (this.waiter && line.startsWith(this.waiter.prefix)) this.settle(null);
    });
    this.child.on('error', (e) => this.fail(`cannot start ${argv.join(' ')}: ${e.message}`));
    this.child.on('exit', (code, signal) => this.fail(`the engine exited (${signal ?? `code ${code}`})`));
    this.child.stdin.on('error', () => {});
  }

  fail(message) {
    this.failure ??= message;
    if (this.waiter) this.settle(new Error(this.failure));
  }

  settle(error) {
    const { resolve, reject, timer } = this.waiter;
    clearTimeout(timer);
    this.waiter = null;
    const lines = this.lines;
    this.lines = [];
    if (error) reject(error);
    else resolve(lines);
  }

  send(line) {
    this.child.stdin.write(line + '\n');
  }

  until(prefix, timeoutMs) {
    return new Promise((resolve, reject) => {
      if (this.failure) return reject(new Error(this.failure));
      const timer = setTimeout(() => this.fail(`no "${prefix}" from the engine within ${timeoutMs} ms`), timeoutMs);
      this.waiter = { prefix, resolve, reject, timer };
    });
  }

  quit() {
    this.child.removeAllListeners('exit');
    this.send('quit');
    this.child.stdin.end();
    // An engine that does not quit is ended, without keeping the tool waiting.
    setTimeout(() => this.child.kill(), 2000).unref();
  }
}

// One run: every position on `threads` threads.
export async function run({ engine, threads, hash, movetime, cores, fens }, progress = () => {}) {
  const uci = new Engine(engine.split(/\s+/).filter(Boolean), cores);
  try {
    uci.send('uci');
    const options = await uci.until('uciok', READY_TIMEOUT_MS);
    if (threads > 1 && !options.some((l) => /^option name Threads type /.test(l))) {
      throw new Error('the engine has no Threads option');
    }
    uci.send(`setoption name Threads value ${threads}`);
    uci.send(`setoption name Hash value ${hash}`);
    const positions = [];
    for (const [i, fen] of fens.entries()) {
      uci.send('ucinewgame');
      uci.send('isready');
      await uci.until('readyok', READY_TIMEOUT_MS);
      // The bench's FENs leave out the move counters.
      uci.send(`position fen ${fen.split(/\s+/).length === 4 ? `${fen} 0 1` : fen}`);
      uci.send(`go movetime ${movetime}`);
      positions.push({ fen, depths: firstReports(await uci.until('bestmove', movetime + THINK_GRACE_MS)) });
      progress(i + 1, fens.length);
    }
    return { threads, positions };
  } finally {
    uci.quit();
  }
}

const USAGE =
  'usage: node tools/speed/time-to-depth.mjs [--engine CMD] [--threads 1,2,4] [--movetime MS] [--hash MB]\n' +
  '         [--cores LIST] [--positions FILE] [--json FILE]\n' +
  '       node tools/speed/time-to-depth.mjs --compare ONE.json MANY.json';

function parseArgs(args) {
  const o = { ...DEFAULTS, compare: null };
  const positive = (v) => (/^[1-9]\d*$/.test(v ?? '') ? Number(v) : NaN);
  for (let i = 0; i < args.length; i++) {
    const a = args[i];
    const value = args[i + 1];
    if (a === '--compare') {
      o.compare = [args[i + 1], args[i + 2]];
      i += 2;
      continue;
    }
    i++;
    if (a === '--engine') o.engine = value;
    else if (a === '--threads') o.threads = (value ?? '').split(',').map(positive);
    else if (a === '--movetime') o.movetime = positive(value);
    else if (a === '--hash') o.hash = positive(value);
    else if (a === '--cores') o.cores = value;
    else if (a === '--positions') o.positions = value;
    else if (a === '--json') o.json = value;
    else throw new Error(`unknown option ${a}`);
    if (value === undefined) throw new Error(`${a} needs a value`);
  }
  if (o.compare && !(o.compare[0] && o.compare[1])) throw new Error('--compare needs two files');
  if (o.threads.some(Number.isNaN) || Number.isNaN(o.movetime) || Number.isNaN(o.hash)) throw new Error('not a positive number');
  if (o.cores !== null) coreCount(o.cores);
  // One thread first, as the reference; each count once.
  o.threads = [1, ...new Set(o.threads.filter((t) => t !== 1))];
  return o;
}

function referenceRun(data, file) {
  const one = data.runs.find((r) => r.threads === 1) ?? (data.runs.length === 1 ? data.runs[0] : null);
  if (!one) throw new Error(`${file} holds no one-thread run`);
  return one;
}

async function measure(o) {
  const fens = benchFens(readFileSync(o.positions, 'utf8'));
  if (fens.length === 0) throw new Error(`no positions in ${o.positions}`);
  const cores = o.cores === null ? null : coreCount(o.cores);
  const runs = [];
  for (const threads of o.threads) {
    if (cores !== null && threads > cores) {
      console.error(`time-to-depth: warning: ${threads} threads on ${cores} core(s) (${o.cores})`);
    }
    // Progress on a terminal only, one line rewritten.
    const tty = process.stderr.isTTY;
    const progress = (done, all) => tty && process.stderr.write(`\r${threads} thread(s): ${done}/${all} positions`);
    runs.push(await run({ ...o, threads, fens }, progress));
    if (tty) process.stderr.write('\n');
  }
  const data = { engine: o.engine, movetime: o.movetime, hash: o.hash, cores: o.cores, runs };
  if (o.json) writeFileSync(o.json, JSON.stringify(data, null, 1) + '\n');
  console.log(
    `Time to depth against one thread: ${fens.length} positions, go movetime ${o.movetime}, ` +
      `Hash ${o.hash} MB, ${o.cores === null ? 'no cores set' : `cores ${o.cores}`}`,
  );
  for (const r of runs.slice(1)) console.log(formatComparison(compareRuns(runs[0], r)));
}

function compareFiles([oneFile, manyFile]) {
  const [a, b] = [oneFile, manyFile].map((f) => JSON.parse(readFileSync(f, 'utf8')));
  const one = referenceRun(a, oneFile);
  console.log(`Time to depth: ${manyFile} against the one-thread run of ${oneFile}`);
  for (const r of b.runs) console.log(formatComparison(compareRuns(one, r)));
}

export async function main(args) {
  let o;
  try {
    o = parseArgs(args);
  } catch (e) {
    console.error(`time-to-depth: ${e.message}\n${USAGE}`);
    return 2;
  }
  try {
    if (o.compare) compareFiles(o.compare);
    else await measure(o);
  } catch (e) {
    console.error(`time-to-depth: ${e.message}`);
    return 1;
  }
  return 0;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) process.exitCode = await main(process.argv.slice(2));
