#!/usr/bin/env node
// Plays a repeating time control (40 moves in 60 s) with a match runner
// that only knows sudden death. The runner plays with a huge base (for
// example --tc 100000); one proxy sits between it and each engine and
// rewrites every "go wtime .. btime .. winc .. binc .." into the clocks of
// the repeating control, with "movestogo". Everything else passes through.
//
// The proxy keeps no clock of its own: the runner's clocks already tell how
// much time each side has used, and its position command how many moves
// each side has made (n). Under M moves in B s (+ I s a move) a side that
// has made n moves and used U ms has B * (floor(n / M) + 1) + n * I - U ms
// left, and M - n mod M moves to the next control. The runner's base is
// read at the engine's first move of each game, where its own clock is
// still whole. Both engines of a match go through a proxy with the same
// control, so each sees both clocks as they are.
//
// A move that takes longer than the engine's clock plus --margin ms is a
// loss on time: the proxy appends it as a JSON line to the --forfeits file
// (the runner, with its huge clock, lets the game go on; the report script
// replays the same clocks from the PGN's move times and scores it). The
// proxy exits with the engine's exit status.
//
// usage: node repeat-proxy.mjs --tc MOVES/SECONDS[+INC] [--margin MS] [--forfeits FILE] [--log FILE] -- ENGINE [ARGS...]
import { spawn } from 'node:child_process';
import { appendFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { constants } from 'node:os';
import { performance } from 'node:perf_hooks';

const args = process.argv.slice(2);
const opts = { tc: null, margin: 100, forfeits: null, log: null };
let engineArgv = null;
for (let i = 0; i < args.length; i++) {
  const a = args[i];
  if (a === '--') {
    engineArgv = args.slice(i + 1);
    break;
  } else if (a === '--tc') opts.tc = args[++i];
  else if (a === '--margin') opts.margin = Number(args[++i]);
  else if (a === '--forfeits') opts.forfeits = args[++i];
  else if (a === '--log') opts.log = args[++i];
  else {
    process.stderr.write(`repeat-proxy: unknown argument ${a}\n`);
    process.exit(2);
  }
}
const tcMatch = String(opts.tc ?? '').match(/^(\d+)\/(\d+(?:\.\d+)?)(?:\+(\d+(?:\.\d+)?))?$/);
if (!tcMatch || Number(tcMatch[1]) < 1 || !engineArgv || engineArgv.length === 0 || !Number.isFinite(opts.margin)) {
  process.stderr.write('usage: node repeat-proxy.mjs --tc MOVES/SECONDS[+INC] [--margin MS] [--forfeits FILE] [--log FILE] -- ENGINE [ARGS...]\n');
  process.exit(2);
}
const control = { moves: Number(tcMatch[1]), baseMs: Number(tcMatch[2]) * 1000, incMs: Number(tcMatch[3] ?? 0) * 1000 };

const startTime = performance.now();
const log = (dir, text) => {
  if (opts.log) appendFileSync(opts.log, `${((performance.now() - startTime) / 1000).toFixed(3)} [${process.pid}] ${dir} ${text}\n`);
};

const engine = spawn(engineArgv[0], engineArgv.slice(1), { stdio: ['pipe', 'pipe', 'inherit'] });
engine.stdin.on('error', () => {});

function toEngine(line) {
  log('>e', line);
  engine.stdin.write(line + '\n');
}

const words = (line) => line.trim().split(/\s+/).filter(Boolean);

// Moves made by each side in a position command: the FEN's side to move
// (White for startpos) makes the first move of the list.
function movesMade(pos) {
  let first = 'w';
  const f = pos.indexOf('fen');
  if (f >= 0 && pos[f + 2]) first = pos[f + 2].toLowerCase() === 'b' ? 'b' : 'w';
  const m = pos.indexOf('moves');
  const plies = m >= 0 ? pos.length - m - 1 : 0;
  const firstCount = Math.ceil(plies / 2);
  const secondCount = Math.floor(plies / 2);
  const made = first === 'w' ? { w: firstCount, b: secondCount } : { w: secondCount, b: firstCount };
  const toMove = plies % 2 === 0 ? first : first === 'w' ? 'b' : 'w';
  return { made, toMove };
}

let lastPosition = [];
let runnerBase = null; // the runner's base clock in ms
let current = null; // the go in progress: { sentAt, clockMs, move, position }

function value(go, name) {
  const i = go.indexOf(name);
  return i >= 0 && i + 1 < go.length ? Number(go[i + 1]) : null;
}

function rewriteGo(go) {
  const wtime = value(go, 'wtime');
  const btime = value(go, 'btime');
  if (wtime == null || btime == null || go.includes('ponder') || go.includes('infinite')) return go.join(' ');
  const { made, toMove } = movesMade(lastPosition);
  const runnerInc = { w: value(go, 'winc') ?? 0, b: value(go, 'binc') ?? 0 };
  const runnerClock = { w: wtime, b: btime };
  if (made[toMove] === 0) runnerBase = runnerClock[toMove];
  if (runnerBase == null) {
    process.stderr.write('repeat-proxy: a clock before the first move of a game; passed on as it is\n');
    return go.join(' ');
  }
  const clock = {};
  for (const s of ['w', 'b']) {
    const used = runnerBase + made[s] * runnerInc[s] - runnerClock[s];
    clock[s] = control.baseMs * (Math.floor(made[s] / control.moves) + 1) + made[s] * control.incMs - used;
  }
  const movesToGo = control.moves - (made[toMove] % control.moves);
  current = { sentAt: performance.now(), clockMs: clock[toMove], move: made[toMove] + 1, position: lastPosition.join(' ') };
  const out = ['go', 'wtime', Math.max(1, Math.round(clock.w)), 'btime', Math.max(1, Math.round(clock.b))];
  if (control.incMs) out.push('winc', Math.round(control.incMs), 'binc', Math.round(control.incMs));
  out.push('movestogo', movesToGo);
  // Other limits of the runner (depth, nodes, movetime) still apply.
  for (let i = 1; i < go.length; i++) {
    if (['wtime', 'btime', 'winc', 'binc', 'movestogo'].includes(go[i])) i++;
    else out.push(go[i]);
  }
  return out.join(' ');
}

function fromRunner(line) {
  log('<r', line);
  const w = words(line);
  if (w[0] === 'position') lastPosition = w;
  if (w[0] === 'go') {
    toEngine(rewriteGo(w));
    return;
  }
  toEngine(line);
}

function fromEngine(line) {
  if (line.startsWith('bestmove') && current) {
    const elapsed = performance.now() - current.sentAt;
    if (elapsed > current.clockMs + opts.margin) {
      const record = {
        time: new Date().toISOString(),
        move: current.move,
        clockMs: Math.round(current.clockMs),
        usedMs: Math.round(elapsed),
        position: current.position,
      };
      log('!', `FORFEIT ${JSON.stringify(record)}`);
      process.stderr.write(`repeat-proxy: loses on time at its move ${record.move} (used ${record.usedMs} ms, had ${record.clockMs} ms)\n`);
      if (opts.forfeits) appendFileSync(opts.forfeits, JSON.stringify(record) + '\n');
    }
    current = null;
    log('<e', line);
  }
  process.stdout.write(line + '\n');
}

createInterface({ input: engine.stdout }).on('line', fromEngine);
createInterface({ input: process.stdin })
  .on('line', fromRunner)
  .on('close', () => engine.stdin.end());
engine.on('error', (err) => {
  process.stderr.write(`repeat-proxy: cannot run ${engineArgv[0]}: ${err.message}\n`);
  process.exit(1);
});
engine.on('exit', (code, signal) => {
  const status = signal ? 128 + (constants.signals[signal] ?? 0) : code ?? 1;
  process.stdout.write('', () => process.exit(status));
});
