#!/usr/bin/env node
// Soak: plays games of a sanitizer build of the front end against a Debian
// engine with the match runner and fails on any fault of Vigil's: a crash,
// a hang, an illegal move, a time forfeit, a protocol fault seen by the
// ponder proxy, or any sanitizer report.
//
// The games come in pairs (one opening, each side once). Pair j is played
// with pondering on when j is odd, and with MultiPV the (j / 2)-th value of
// the cycle (1, 2, 3, 4 by default): every combination gets its own match
// runner invocation, so that each keeps its engine processes for all its
// games. Everything it writes goes to --out, which is emptied first.
//
// usage: node tools/soak/soak.mjs --engine build-sanitize/vigil --sanitizer address|thread
//          [--games 20] [--tc 2+0.1] [--out build-soak] [--match DIR] [--multipv 1,2,3,4]
//          [--opponent CMD] [--opponent-opt Name=Value ...] [--vigil-opt Name=Value ...]
//          [--margin MS (1000)] [--seed S]
import { spawn, spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '..', '..');

const o = {
  engine: null,
  sanitizer: 'address',
  games: 20,
  tc: '2+0.1',
  out: join(root, 'build-soak'),
  match: resolve(root, '..', 'shared', 'match'),
  multipv: '1,2,3,4',
  opponent: existsSync('/usr/games/stockfish') ? '/usr/games/stockfish' : 'stockfish',
  opponentOpts: [],
  vigilOpts: [],
  // The runner's time-forfeit tolerance. The sanitizer builds search 10 to
  // 60 times slower than the release build, and a stop waits for the capture
  // search under way, which in positions full of checks runs to some 50000
  // nodes: up to half a second in the address-sanitizer build. A search that
  // ignores its clock or a stop still loses on time.
  margin: 1000,
  seed: null,
};
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i++) {
  const a = argv[i];
  const next = () => {
    if (i + 1 >= argv.length) die(`${a} needs a value`);
    return argv[++i];
  };
  if (a === '--engine') o.engine = next();
  else if (a === '--sanitizer') o.sanitizer = next();
  else if (a === '--games') o.games = Number(next());
  else if (a === '--tc') o.tc = next();
  else if (a === '--out') o.out = resolve(next());
  else if (a === '--match') o.match = resolve(next());
  else if (a === '--multipv') o.multipv = next();
  else if (a === '--opponent') o.opponent = next();
  else if (a === '--opponent-opt') o.opponentOpts.push(next());
  else if (a === '--vigil-opt') o.vigilOpts.push(next());
  else if (a === '--margin') o.margin = Number(next());
  else if (a === '--seed') o.seed = Number(next());
  else die(`unknown argument ${a}`);
}

function die(message) {
  process.stderr.write(`soak: ${message}\n`);
  process.exit(2);
}

if (!o.engine) die('give --engine PATH (the front end of a sanitizer build)');
o.engine = resolve(o.engine);
if (!existsSync(o.engine)) die(`no engine at ${o.engine}; build it first`);
if (!['address', 'thread', 'none'].includes(o.sanitizer)) die('--sanitizer must be address, thread or none');
if (!Number.isInteger(o.games) || o.games < 1) die('--games must be a whole number of at least 1');
const mpvCycle = o.multipv.split(',').map(Number);
if (mpvCycle.some((k) => !Number.isInteger(k) || k < 1 || k > 99)) die('--multipv takes values 1 to 99, comma-separated');
// Both sides take 100 ms of overhead off their clocks: the engines share two
// cores with the runner, the proxy and whatever else runs, and a sanitizer
// build answers a stop some tens of milliseconds late. Vigil gets a 2 MB
// table: every think ages the whole table and a stopped one clears its
// marks, which under the sanitizers costs about 1.5 ms (address) to 4 ms
// (thread) per MB, some 80 ms a move with the default 20 MB.
if (o.opponentOpts.length === 0 && /stockfish/.test(o.opponent)) {
  o.opponentOpts = ['Threads=1', 'Hash=16', 'Move Overhead=100', 'UCI_LimitStrength=true', 'UCI_Elo=1800'];
}
if (o.vigilOpts.length === 0) o.vigilOpts = ['Hash=2', 'Move Overhead=100'];

// The output folder, emptied; the runner's copy (with its chess.js) is kept.
mkdirSync(o.out, { recursive: true });
for (const entry of readdirSync(o.out)) if (entry !== 'match') rmSync(join(o.out, entry), { recursive: true, force: true });
const dirs = { games: join(o.out, 'games'), reports: join(o.out, 'reports'), pids: join(o.out, 'pids') };
for (const d of Object.values(dirs)) mkdirSync(d, { recursive: true });
const files = {
  faults: join(o.out, 'proxy-faults.jsonl'),
  stats: join(o.out, 'ponder-stats.jsonl'),
  moves: join(o.out, 'ponder-moves.jsonl'),
  summary: join(o.out, 'summary.json'),
};
for (const f of [files.faults, files.stats, files.moves]) writeFileSync(f, '');

// The match runner needs its node_modules; a runner folder without them
// (or one that cannot be written) is copied into the output folder first.
function prepareRunner() {
  if (!existsSync(join(o.match, 'match.mjs'))) die(`no match runner at ${o.match} (give --match DIR)`);
  if (existsSync(join(o.match, 'node_modules', 'chess.js'))) return o.match;
  const copy = join(o.out, 'match');
  if (!existsSync(join(copy, 'node_modules', 'chess.js'))) {
    rmSync(copy, { recursive: true, force: true });
    cpSync(o.match, copy, { recursive: true, filter: (src) => !src.includes('node_modules') });
    console.log(`soak: installing the match runner's packages in ${relative(root, copy)}`);
    const r = spawnSync('npm', ['ci', '--no-audit', '--no-fund'], { cwd: copy, stdio: 'inherit' });
    if (r.status !== 0) die('npm ci for the match runner failed');
  }
  return copy;
}
const runner = prepareRunner();
const rules = await import(pathToFileURL(join(runner, 'lib', 'chess-util.mjs')).href);
const openings = rules.readPositions(join(runner, 'openings.fen'));
if (o.seed != null) {
  // The same shuffle as the runner's --seed (mulberry32).
  let a = o.seed >>> 0;
  const rand = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  for (let i = openings.length - 1; i > 0; i--) {
    const j = Math.floor(rand() * (i + 1));
    [openings[i], openings[j]] = [openings[j], openings[i]];
  }
}

// The sanitizer runtime writes every report to a file in reports/ (none
// may appear) and stops the program at the first one.
const env = { ...process.env };
const reportBase = (name) => join(dirs.reports, name);
if (o.sanitizer === 'address') {
  env.ASAN_OPTIONS = [`log_path=${reportBase('asan')}`, 'halt_on_error=1', 'detect_leaks=1', 'exitcode=66', env.ASAN_OPTIONS]
    .filter(Boolean).join(':');
  env.UBSAN_OPTIONS = [`log_path=${reportBase('ubsan')}`, 'halt_on_error=1', 'print_stacktrace=1', env.UBSAN_OPTIONS]
    .filter(Boolean).join(':');
} else if (o.sanitizer === 'thread') {
  env.TSAN_OPTIONS = [`log_path=${reportBase('tsan')}`, 'halt_on_error=1', 'exitcode=66', 'second_deadlock_stack=1', env.TSAN_OPTIONS]
    .filter(Boolean).join(':');
}

// Pairs of games to blocks: one runner invocation per (MultiPV, ponder).
const pairs = Math.ceil(o.games / 2);
const combos = [];
for (let j = 0; j < pairs; j++) {
  const ponder = j % 2 === 1;
  const multipv = mpvCycle[Math.floor(j / 2) % mpvCycle.length];
  let c = combos.find((x) => x.ponder === ponder && x.multipv === multipv);
  if (!c) combos.push((c = { ponder, multipv, openings: [], games: 0 }));
  c.openings.push(openings[j % openings.length].fen);
  c.games += Math.min(2, o.games - 2 * j);
}

const quote = (s) => `'${s.replace(/'/g, `'\\''`)}'`;
const proxy = join(here, 'ponder-proxy.mjs');

function runBlock(c, index) {
  const name = `${String(index + 1).padStart(2, '0')}-multipv${c.multipv}-${c.ponder ? 'ponder' : 'noponder'}`;
  const base = join(dirs.games, name);
  writeFileSync(`${base}.fen`, c.openings.join('\n') + '\n');
  const proxyCmd = [
    'node', proxy, ...(c.ponder ? ['--ponder'] : []),
    '--faults', files.faults, '--stats', files.stats, '--moves', files.moves,
    '--log', `${base}.proxy.log`, '--pids', dirs.pids, '--', o.engine,
  ].map(quote).join(' ');
  const args = [
    join(runner, 'match.mjs'), '--e1', proxyCmd, '--name1', `Vigil (${o.sanitizer}, MultiPV ${c.multipv}${c.ponder ? ', ponder' : ''})`,
    '--e2', o.opponent, '--tc', o.tc, '--games', String(c.games), '--openings', `${base}.fen`,
    '--concurrency', '1', '--margin', String(o.margin), '--pgn', `${base}.pgn`, '--log', `${base}.log`,
    '--event', `Vigil soak ${o.sanitizer}`,
    '--opt1', `MultiPV=${c.multipv}`,
  ];
  for (const x of o.vigilOpts) args.push('--opt1', x);
  for (const x of o.opponentOpts) args.push('--opt2', x);
  console.log(`\nsoak: block ${index + 1}/${combos.length}: ${c.games} games, MultiPV ${c.multipv}, pondering ${c.ponder ? 'on' : 'off'}`);
  return new Promise((res) => {
    const child = spawn(process.execPath, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let lastLine = '';
    const echo = (chunk, stream) => {
      stream.write(chunk);
      return chunk.toString();
    };
    child.stdout.on('data', (d) => (stdout += echo(d, process.stdout)));
    child.stderr.on('data', (d) => echo(d, process.stderr));
    child.on('close', (code) => {
      writeFileSync(`${base}.out`, stdout);
      lastLine = stdout.trim().split('\n').pop() ?? '';
      let json = null;
      try {
        json = JSON.parse(lastLine);
      } catch {
        json = null;
      }
      res({ name, code, json, ...c });
    });
  });
}

// An engine left running by a proxy the runner had to kill ends at the end
// of its input; one still alive after a while is a hang at quit.
async function reapEngines() {
  const hung = [];
  const deadline = Date.now() + 10000;
  for (;;) {
    const left = readdirSync(dirs.pids).filter((p) => {
      try {
        process.kill(Number(p), 0);
        return true;
      } catch {
        rmSync(join(dirs.pids, p), { force: true });
        return false;
      }
    });
    if (left.length === 0) break;
    if (Date.now() > deadline) {
      for (const p of left) {
        hung.push(`engine ${p} still running 10 s after its match ended`);
        try {
          process.kill(Number(p), 'SIGKILL');
        } catch {}
        rmSync(join(dirs.pids, p), { force: true });
      }
      break;
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  return hung;
}

const readJsonLines = (f) =>
  readFileSync(f, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));

const started = Date.now();
const results = [];
const hangs = [];
for (let i = 0; i < combos.length; i++) {
  results.push(await runBlock(combos[i], i));
  hangs.push(...(await reapEngines()));
}

// The moves of stopped ponder searches: legal, or 0000 with no legal move.
// The positions come in game order and share most of their moves with the
// one before: the board is carried on rather than replayed from the start.
const illegalPonderMoves = [];
let last = { base: null, moves: [], chess: null };
for (const { position, move } of readJsonLines(files.moves)) {
  const w = position.split(/\s+/);
  const f = w.indexOf('fen');
  const m = w.indexOf('moves');
  const base = f >= 0 ? w.slice(f + 1, m >= 0 ? m : w.length).join(' ') : rules.DEFAULT_POSITION;
  const moves = m >= 0 ? w.slice(m + 1) : [];
  // Take back the last position's moves after the common start, then play on.
  let common = 0;
  if (last.base === base) while (common < last.moves.length && last.moves[common] === moves[common]) common++;
  const chess = last.base === base ? last.chess : new rules.Chess(base);
  for (let i = last.base === base ? last.moves.length : 0; i > common; i--) chess.undo();
  for (const mv of moves.slice(common)) {
    const found = rules.findUciMove(chess, mv);
    chess.move({ from: found.from, to: found.to, promotion: found.promotion });
  }
  last = { base, moves, chess };
  const ok = move === '0000' ? chess.moves().length === 0 : rules.findUciMove(chess, move) != null;
  if (!ok) illegalPonderMoves.push(`${move} after: ${position}`);
}

const reports = readdirSync(dirs.reports);
const proxyFaults = readJsonLines(files.faults);
const ponderStats = readJsonLines(files.stats).reduce(
  (t, s) => {
    for (const k of ['ponderStarts', 'ponderHits', 'ponderMisses', 'ponderAbandoned']) t[k] += s[k];
    t.processes++;
    return t;
  },
  { processes: 0, ponderStarts: 0, ponderHits: 0, ponderMisses: 0, ponderAbandoned: 0 },
);

const total = { games: 0, wins: 0, draws: 0, losses: 0, crashes: 0, illegalMoves: 0, timeForfeits: 0, opponentFaults: 0 };
const runnerFailures = [];
for (const r of results) {
  if (!r.json) {
    runnerFailures.push(`${r.name}: the match runner exited with ${r.code} and no summary`);
    continue;
  }
  if (r.code !== 0) runnerFailures.push(`${r.name}: the match runner exited with ${r.code}`);
  if (r.json.games < r.games) runnerFailures.push(`${r.name}: ${r.json.games} of ${r.games} games played`);
  total.games += r.json.games;
  total.wins += r.json.wins;
  total.draws += r.json.draws;
  total.losses += r.json.losses;
  total.crashes += r.json.crashes.e1;
  total.illegalMoves += r.json.illegalMoves.e1;
  total.timeForfeits += r.json.timeForfeits.e1;
  total.opponentFaults += r.json.crashes.e2 + r.json.illegalMoves.e2 + r.json.timeForfeits.e2;
}
const faultsByKind = {};
for (const f of proxyFaults) faultsByKind[f.kind] = (faultsByKind[f.kind] ?? 0) + 1;
const faults = {
  crashes: total.crashes,
  illegalMoves: total.illegalMoves + illegalPonderMoves.length,
  timeForfeits: total.timeForfeits,
  hangs: hangs.length + (faultsByKind.hang ?? 0),
  proxyFaults: proxyFaults.length,
  sanitizerReports: reports.length,
  runnerFailures: runnerFailures.length,
};
const faultCount = faults.crashes + faults.illegalMoves + faults.timeForfeits + faults.hangs + faults.proxyFaults +
  faults.sanitizerReports + faults.runnerFailures;
const pondered = results.filter((r) => r.ponder && r.json).reduce((n, r) => n + r.json.games, 0);

const rel = (p) => relative(process.cwd(), p) || '.';
const lines = [
  '',
  `=== soak (${o.sanitizer} sanitizer): ${total.games} of ${o.games} games, tc ${o.tc}, forfeit margin ${o.margin} ms, ${((Date.now() - started) / 1000).toFixed(0)} s`,
  `Vigil ${o.engine} (${o.vigilOpts.join(', ')}) against ${o.opponent} (${o.opponentOpts.join(', ')})`,
  `Vigil W/D/L: ${total.wins}/${total.draws}/${total.losses}   pondering on in ${pondered} games, MultiPV ${mpvCycle.join(',')}`,
  `ponder: ${ponderStats.ponderStarts} ponder searches, ${ponderStats.ponderHits} ponderhits, ${ponderStats.ponderMisses} stopped for another move, ${ponderStats.ponderAbandoned} stopped at the game's end; ${ponderStats.processes} engine processes`,
  'blocks: ' + results.map((r) => `${r.name} ${r.json ? `${r.json.wins}/${r.json.draws}/${r.json.losses}` : 'no result'}`).join(', '),
  `faults: crashes ${faults.crashes}, illegal moves ${faults.illegalMoves}, time forfeits ${faults.timeForfeits}, hangs ${faults.hangs}, ` +
    `proxy-detected ${faults.proxyFaults}${proxyFaults.length ? ` (${Object.entries(faultsByKind).map(([k, v]) => `${k} ${v}`).join(', ')})` : ''}, ` +
    `sanitizer reports ${faults.sanitizerReports}, runner failures ${faults.runnerFailures}` +
    (total.opponentFaults ? `   (opponent faults: ${total.opponentFaults})` : ''),
];
for (const f of proxyFaults) lines.push(`  proxy: ${f.kind}: ${f.detail}`);
for (const h of hangs) lines.push(`  hang: ${h}`);
for (const m of illegalPonderMoves) lines.push(`  illegal move of a stopped ponder search: ${m}`);
for (const f of reports) lines.push(`  sanitizer report: ${rel(join(dirs.reports, f))}`);
for (const f of runnerFailures) lines.push(`  runner: ${f}`);
for (const r of results) {
  if (!r.json) continue;
  const e = r.json;
  if (e.crashes.e1 || e.illegalMoves.e1 || e.timeForfeits.e1) {
    lines.push(`  ${r.name}: crashes ${e.crashes.e1}, illegal moves ${e.illegalMoves.e1}, time forfeits ${e.timeForfeits.e1} (see ${rel(join(dirs.games, r.name))}.pgn)`);
  }
}
lines.push(
  `games and logs: ${rel(dirs.games)}/ (*.pgn games, *.log runner traffic, *.proxy.log ponder traffic); sanitizer reports: ${rel(dirs.reports)}/; summary: ${rel(files.summary)}`,
);
const verdict = faultCount === 0 ? 'PASS' : `FAIL (${faultCount} faults)`;
lines.push(`soak: ${total.games} games, W/D/L ${total.wins}/${total.draws}/${total.losses}, faults ${faultCount}: ${verdict}`);
console.log(lines.join('\n'));
writeFileSync(
  files.summary,
  JSON.stringify({ sanitizer: o.sanitizer, tc: o.tc, requested: o.games, ...total, pondered, faults, faultCount, ponder: ponderStats,
    blocks: results.map((r) => ({ name: r.name, code: r.code, summary: r.json })) }, null, 1) + '\n',
);
process.exit(faultCount === 0 ? 0 : 1);
