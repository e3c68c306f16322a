#!/usr/bin/env node
// Sits between a UCI match runner and an engine and plays the part of a GUI
// with pondering on: after the engine's "bestmove X ponder Y" it sets up the
// position after X and Y and sends "go ponder"; when the runner's next
// position and go arrive it sends "ponderhit" if the opponent played Y, or
// "stop" otherwise, swallows the stopped search's move and passes the real
// position and go on. Everything else is passed through unchanged. It never
// makes up a move: every bestmove the runner sees is the engine's.
//
// Without --ponder it only passes lines through and watches the engine.
// Faults it sees (the engine dying or exiting badly, a bestmove while
// pondering, no bestmove soon after stop, an "info string error" line) are
// appended as JSON lines to the --faults file; --stats gets one JSON line
// per engine process with the pondering counts. The moves the runner never
// sees, those of stopped ponder searches, go to the --moves file with their
// position, for a legality check after the match: checking them here would
// take time from the engine's clock. The proxy exits with the engine's exit
// status, so the runner sees a crashed engine as a crashed engine.
//
// usage: node ponder-proxy.mjs [--ponder] [--faults FILE] [--stats FILE] [--moves FILE]
//          [--log FILE] [--pids DIR] [--stop-timeout MS] -- ENGINE [ARGS...]
import { spawn } from 'node:child_process';
import { appendFileSync, rmSync, writeFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { constants } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';

const args = process.argv.slice(2);
const opts = { ponder: false, faults: null, stats: null, moves: null, log: null, pids: null, stopTimeout: 5000 };
let engineArgv = null;
for (let i = 0; i < args.length; i++) {
  const a = args[i];
  if (a === '--') {
    engineArgv = args.slice(i + 1);
    break;
  } else if (a === '--ponder') opts.ponder = true;
  else if (a === '--faults') opts.faults = args[++i];
  else if (a === '--stats') opts.stats = args[++i];
  else if (a === '--log') opts.log = args[++i];
  else if (a === '--moves') opts.moves = args[++i];
  else if (a === '--pids') opts.pids = args[++i];
  else if (a === '--stop-timeout') opts.stopTimeout = Number(args[++i]);
  else {
    process.stderr.write(`ponder-proxy: unknown argument ${a}\n`);
    process.exit(2);
  }
}
if (!engineArgv || engineArgv.length === 0) {
  process.stderr.write('ponder-proxy: give the engine command after --\n');
  process.exit(2);
}

const startTime = performance.now();
const stamp = () => ((performance.now() - startTime) / 1000).toFixed(3);
const log = (dir, text) => {
  if (opts.log) appendFileSync(opts.log, `${stamp()} [${process.pid}] ${dir} ${text}\n`);
};

const recent = []; // the last lines both ways, for fault reports
const remember = (text) => {
  recent.push(text);
  if (recent.length > 12) recent.shift();
};

let faultCount = 0;
function fault(kind, detail) {
  faultCount++;
  log('!', `FAULT ${kind}: ${detail}`);
  process.stderr.write(`ponder-proxy: ${kind}: ${detail}\n`);
  if (opts.faults) {
    const record = { time: new Date().toISOString(), proxy: process.pid, engine: engine.pid, kind, detail, recent };
    appendFileSync(opts.faults, JSON.stringify(record) + '\n');
  }
}

const stats = { ponderStarts: 0, ponderHits: 0, ponderMisses: 0, ponderAbandoned: 0, searches: 0 };

const engine = spawn(engineArgv[0], engineArgv.slice(1), { stdio: ['pipe', 'pipe', 'inherit'] });
engine.stdin.on('error', () => {}); // EPIPE after the engine died; 'exit' reports it
// The engine's pid is listed while it runs: should the runner kill this
// proxy, the engine goes on alone until its input's end, and the soak
// waits for it.
const pidFile = opts.pids && engine.pid ? join(opts.pids, String(engine.pid)) : null;
if (pidFile) writeFileSync(pidFile, `${engineArgv.join(' ')}\n`);

function toEngine(line) {
  log('>e', line);
  remember(`> ${line}`);
  engine.stdin.write(line + '\n');
}
function toRunner(line) {
  process.stdout.write(line + '\n');
}

// States: idle; search (the runner's go is with the engine, its bestmove
// goes back); ponder (our go ponder runs); stopping (stop sent, the
// bestmove is swallowed, the runner's lines wait in the queue). quitSent:
// the engine was told to quit (or its input closed).
let state = 'idle';
let quitSent = false;
let lastPosition = null; // the runner's last position command, as words
let lastGo = null; // the runner's last go command, as words
let goSentAt = 0;
let ponderPosition = null; // the position of our go ponder, as words
let pendingPosition = null; // the runner's position while we ponder
const queue = [];
let stopTimer = null;
let killedForHang = false;

const words = (line) => line.trim().split(/\s+/).filter(Boolean);
const sameWords = (a, b) => a != null && b != null && a.length === b.length && a.every((w, i) => w === b[i]);

// Side to move in a position command: the FEN's (white for startpos), flipped per move.
function sideToMove(pos) {
  let side = 'w';
  const f = pos.indexOf('fen');
  if (f >= 0 && pos[f + 2]) side = pos[f + 2].toLowerCase();
  const m = pos.indexOf('moves');
  const count = m >= 0 ? pos.length - m - 1 : 0;
  return count % 2 === 0 ? side : side === 'w' ? 'b' : 'w';
}

function withMoves(pos, moves) {
  return pos.includes('moves') ? [...pos, ...moves] : [...pos, 'moves', ...moves];
}

// The clocks a GUI would send with go ponder: the mover's clock less the
// time its move took plus its increment; the opponent's as it was.
function ponderGo(go, elapsedMs, mover) {
  const out = ['go', 'ponder'];
  const inc = Number(go[go.indexOf(mover === 'w' ? 'winc' : 'binc') + 1] ?? 0) || 0;
  for (let i = 1; i < go.length; i++) {
    const w = go[i];
    if (w === 'ponder' || w === 'infinite') continue;
    if (['wtime', 'btime', 'winc', 'binc', 'movestogo', 'movetime', 'depth', 'nodes', 'mate'].includes(w) && i + 1 < go.length) {
      let value = Number(go[i + 1]);
      if (w === (mover === 'w' ? 'wtime' : 'btime')) value = Math.max(1, Math.round(value - elapsedMs + inc));
      out.push(w, String(value));
      i++;
    } else {
      out.push(w);
    }
  }
  return out.join(' ');
}

function startPonder(bestmove, ponder) {
  if (!lastPosition || !lastGo) return;
  // An illegal ponder move comes back as an "info string error" line.
  const pos = withMoves(lastPosition, [bestmove, ponder]);
  const go = ponderGo(lastGo, performance.now() - goSentAt, sideToMove(lastPosition));
  ponderPosition = pos;
  pendingPosition = null;
  stats.ponderStarts++;
  state = 'ponder';
  toEngine(pos.join(' '));
  toEngine(go);
}

function stopPonder() {
  state = 'stopping';
  toEngine('stop');
  stopTimer = setTimeout(() => {
    fault('hang', `no bestmove ${opts.stopTimeout} ms after stop of a ponder search`);
    killedForHang = true;
    engine.kill('SIGKILL');
  }, opts.stopTimeout);
}

function fromRunner(line) {
  const w = words(line);
  if (w.length === 0) return;
  if (state === 'stopping') {
    queue.push(line);
    return;
  }
  const command = w[0];
  if (state === 'ponder') {
    if (command === 'position') {
      pendingPosition = w;
      return;
    }
    if (command === 'isready') {
      toEngine(line); // answered at once, also during a search
      return;
    }
    if (command === 'quit') {
      quitSent = true;
      toEngine(line);
      return;
    }
    if (command === 'go' && sameWords(pendingPosition, ponderPosition) && !w.includes('ponder')) {
      stats.ponderHits++;
      lastPosition = pendingPosition;
      lastGo = w;
      goSentAt = performance.now();
      state = 'search';
      toEngine('ponderhit');
      return;
    }
    // The opponent played another move, or the game is over: stop the
    // ponder search, then let the runner's commands through.
    if (command === 'go') stats.ponderMisses++;
    else stats.ponderAbandoned++;
    if (pendingPosition) queue.push(pendingPosition.join(' '));
    pendingPosition = null;
    queue.push(line);
    stopPonder();
    return;
  }
  if (command === 'position') lastPosition = w;
  if (command === 'go') {
    lastGo = w;
    goSentAt = performance.now();
    stats.searches++;
    state = 'search';
  }
  if (command === 'quit') quitSent = true;
  toEngine(line);
}

function fromEngine(line) {
  const w = words(line);
  const command = w[0];
  if (command === 'info' && w[1] === 'string' && w[2] === 'error:') {
    fault('engine error line', line);
  }
  if (command === 'bestmove') {
    remember(`< ${line}`);
    log('<e', line);
    if (state === 'ponder') {
      if (quitSent) return; // the ponder search ended by quit
      fault('bestmove while pondering', `${line} before stop or ponderhit, position: ${ponderPosition.join(' ')}`);
      state = 'idle';
      if (pendingPosition) {
        lastPosition = pendingPosition;
        pendingPosition = null;
        toEngine(lastPosition.join(' '));
      }
      return;
    }
    if (state === 'stopping') {
      clearTimeout(stopTimer);
      if (opts.moves) appendFileSync(opts.moves, JSON.stringify({ position: ponderPosition.join(' '), move: w[1] }) + '\n');
      state = 'idle';
      const waiting = queue.splice(0);
      for (const l of waiting) fromRunner(l);
      return;
    }
    toRunner(line);
    state = 'idle';
    if (quitSent) return;
    const p = w.indexOf('ponder');
    if (opts.ponder && p > 0 && w[p + 1] && w[1] !== '0000') startPonder(w[1], w[p + 1]);
    return;
  }
  if (state === 'ponder' || state === 'stopping') {
    // The ponder search's lines are not the runner's business.
    if (command !== 'info') toRunner(line);
    return;
  }
  if (command !== 'info') {
    log('<e', line);
    remember(`< ${line}`);
  }
  toRunner(line);
  if (opts.ponder && line.trim() === 'uciok') toEngine('setoption name Ponder value true');
}

createInterface({ input: engine.stdout }).on('line', fromEngine);
const input = createInterface({ input: process.stdin });
input.on('line', (line) => {
  log('<r', line);
  fromRunner(line);
});
// The runner went away: end the engine as a GUI would.
input.on('close', () => {
  if (!quitSent) {
    quitSent = true;
    toEngine('quit');
  }
  engine.stdin.end();
});

engine.on('error', (err) => {
  fault('crash', `cannot run ${engineArgv[0]}: ${err.message}`);
  process.exit(1);
});
engine.on('exit', (code, signal) => {
  clearTimeout(stopTimer);
  const quitting = quitSent;
  if (killedForHang) {
    // already reported as a hang
  } else if (signal) fault('crash', `engine killed by signal ${signal}${quitting ? ' after quit' : ''}`);
  else if (code !== 0) fault('crash', `engine exited with code ${code}${quitting ? ' after quit' : ''}`);
  else if (!quitting) fault('crash', 'engine exited with code 0 without quit');
  if (opts.stats) appendFileSync(opts.stats, JSON.stringify({ proxy: process.pid, engine: engine.pid, ...stats, faults: faultCount }) + '\n');
  log('x', `engine exit code ${code} signal ${signal}`);
  if (pidFile) rmSync(pidFile, { force: true });
  const status = signal ? 128 + (constants.signals[signal] ?? 0) : code ?? 1;
  process.stdout.write('', () => process.exit(status));
});
