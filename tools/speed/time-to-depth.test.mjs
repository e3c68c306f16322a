// The time-to-depth tool: its reading of info lines and of the bench's
// position table, the comparison of two runs on made-up data, and whole
// runs against a scripted engine (testdata/engine.mjs).
// Run with: node --test tools/speed/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { benchFens, compareRuns, coreCount, firstReports, formatComparison, parseInfo } from './time-to-depth.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const tool = join(here, 'time-to-depth.mjs');
const fakeEngine = `${process.execPath} ${join(here, 'testdata', 'engine.mjs')}`;

test('info lines: depth, nodes and time, or nothing', () => {
  const cases = [
    ['info depth 7 seldepth 11 score cp 31 nodes 52340 nps 1200000 tbhits 0 time 43 pv e2e4 e7e5', { depth: 7, nodes: 52340, ms: 43 }],
    // A fail-high report counts as a report of its depth.
    ['info depth 9 score cp 80 lowerbound nodes 900 nps 1 tbhits 0 time 12 pv g1f3', { depth: 9, nodes: 900, ms: 12 }],
    // seldepth before depth is not the depth; the fields' order is free.
    ['info seldepth 14 time 5 nodes 60 depth 6 score cp 1', { depth: 6, nodes: 60, ms: 5 }],
    ['info depth 0 score mate 0', null],
    ['info depth 12 currmove e2e4 currmovenumber 3', null],
    ['info depth 8 score cp 3 nodes 10 nps 1 pv e2e4', null], // no time
    ['info depth 8 score cp 3 nps 1 time 10 pv e2e4', null], // no nodes
    ['info string depth 5 nodes 100 time 30', null],
    // The text of a string is not read, wherever it starts.
    ['info depth 5 string nodes 100 time 30', null],
    ['bestmove e2e4 ponder e7e5', null],
    ['', null],
  ];
  for (const [line, want] of cases) assert.deepEqual(parseInfo(line), want, line);
});

test('per depth, the first report counts; the closing line is none', () => {
  const depths = firstReports([
    'info string hash 64 MB',
    'info depth 1 score cp 5 nodes 20 nps 1 tbhits 0 time 0 pv e2e4',
    'info depth 2 currmove d2d4 currmovenumber 2',
    'info depth 2 score cp 9 lowerbound nodes 150 nps 1 tbhits 0 time 3 pv d2d4',
    'info depth 2 score cp 12 nodes 180 nps 1 tbhits 0 time 4 pv d2d4 d7d5',
    'info depth 3 score cp 7 nodes 900 nps 1 tbhits 0 time 11 pv d2d4',
    // A think stopped as an iteration began reports the completed depth again.
    'info depth 2 score cp 7 nodes 1000 nps 1 tbhits 0 time 12 pv d2d4',
    'info depth 4 score cp 7 nodes 1500 nps 1 tbhits 0 time 15 pv d2d4',
    // The engine's closing line: its best line at the depth it was stopped in.
    'info depth 5 score cp 7 nodes 2000 nps 1 tbhits 0 time 20 pv d2d4',
    'info string stopped',
    'bestmove d2d4',
  ]);
  assert.deepEqual(depths, { 1: { ms: 0, nodes: 20 }, 2: { ms: 3, nodes: 150 }, 3: { ms: 11, nodes: 900 }, 4: { ms: 15, nodes: 1500 } });
  // A think whose only line is its closing one reports no depth.
  assert.deepEqual(firstReports(['info depth 1 score cp 0 nodes 1 nps 1 tbhits 0 time 0 pv e2e4', 'bestmove e2e4']), {});
});

test("the bench's FENs are read from its position table", () => {
  const source = [
    'const char* const Positions[] = {',
    '    // Openings, "quoted" in a comment.',
    '    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",',
    '    "8/8/8/8/8/2k5/8/KBN5 w - -",',
    '};',
  ].join('\n');
  assert.deepEqual(benchFens(source), ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -', '8/8/8/8/8/2k5/8/KBN5 w - -']);
  // The real table: every entry a FEN of eight ranks, side, castling, en passant.
  const fens = benchFens(readFileSync(join(here, '..', '..', 'common', 'bench_positions.cpp'), 'utf8'));
  assert.ok(fens.length > 0);
  for (const fen of fens) assert.match(fen, /^([1-8pnbrqkPNBRQK]+\/){7}[1-8pnbrqkPNBRQK]+ [wb] (-|[KQkq]+) (-|[a-h][36])$/, fen);
});

// Made-up runs: depths as in a saved file (keys are strings), times in ms.
const at = (entries) => Object.fromEntries(entries.map(([d, ms, nodes]) => [String(d), { ms, nodes }]));
const runOf = (threads, positions) => ({ threads, positions });

test('comparison: the deepest common depth, short and unmatched positions left out, geometric means', () => {
  const one = runOf(1, [
    // Depths 9 and 10 both in common: 10 is the deepest, not "9" as text.
    { fen: 'a', depths: at([[8, 10, 100], [9, 100, 1000], [10, 400, 4000], [11, 900, 9000]]) },
    // The deepest common depth is 7 (the many-thread run reached 8, this one not).
    { fen: 'b', depths: at([[6, 30, 300], [7, 50, 500]]) },
    // At the deepest common depth, 4, the one-thread time is 19 ms: left out.
    { fen: 'c', depths: at([[4, 19, 50]]) },
    // Nothing in common.
    { fen: 'd', depths: at([[3, 500, 10]]) },
    // Exactly 20 ms counts; a many-thread time of 0 ms is taken as 1 ms.
    { fen: 'e', depths: at([[2, 20, 40]]) },
  ]);
  const many = runOf(4, [
    { fen: 'a', depths: at([[9, 50, 3000], [10, 200, 8000]]) },
    { fen: 'b', depths: at([[6, 10, 400], [7, 100, 2000], [8, 300, 5000]]) },
    { fen: 'c', depths: at([[4, 5, 500], [5, 9, 900]]) },
    { fen: 'd', depths: at([[4, 1, 1]]) },
    { fen: 'e', depths: at([[2, 0, 80]]) },
  ]);
  const c = compareRuns(one, many);
  assert.deepEqual(
    c.used.map(({ index, depth, timeRatio, nodeRatio }) => [index, depth, timeRatio, nodeRatio]),
    [[0, 10, 0.5, 2], [1, 7, 2, 4], [4, 2, 1 / 20, 2]],
  );
  assert.deepEqual(c.left, { short: 1, noCommonDepth: 1 });
  assert.equal(c.positions, 3);
  assert.equal(c.of, 5);
  // (0.5 * 2 * 1/20)^(1/3) and (2 * 4 * 2)^(1/3).
  assert.ok(Math.abs(c.timeRatio - (1 / 20) ** (1 / 3)) < 1e-12);
  assert.ok(Math.abs(c.nodeRatio - 16 ** (1 / 3)) < 1e-12);
  assert.equal(
    formatComparison(c),
    '4 threads: time to depth 0.368, nodes 2.520, mean depth 6.3, over 3 of 5 positions ' +
      '(left out: 1 under 20 ms on one thread, 1 without a depth in common)',
  );
  // A lower bar takes position c in too, at depth 4: 5 / 19.
  assert.deepEqual(compareRuns(one, many, 10).used.map((u) => [u.index, u.depth, u.timeRatio]).at(2), [2, 4, 5 / 19]);
});

test('comparison: nothing to compare, and runs of different positions', () => {
  const one = runOf(1, [{ fen: 'a', depths: at([[5, 3, 10]]) }]);
  const c = compareRuns(one, runOf(2, [{ fen: 'a', depths: at([[5, 1, 10]]) }]));
  assert.equal(c.timeRatio, null);
  assert.equal(formatComparison(c), '2 threads: no position to compare over 0 of 1 positions (left out: 1 under 20 ms on one thread)');
  assert.throws(() => compareRuns(one, runOf(2, [{ fen: 'b', depths: {} }])), /position 1 differs/);
  assert.throws(() => compareRuns(one, runOf(2, [])), /1 and 0 positions/);
});

test('core lists as taskset takes them', () => {
  for (const [list, want] of [['1', 1], ['1,2', 2], ['3-6,9', 5], ['0-0', 1]]) assert.equal(coreCount(list), want, list);
  for (const list of ['', '1,', 'a', '4-2', '1-2-3']) assert.throws(() => coreCount(list), /not a core list/, list);
});

// The scripted engine on T threads reports depths 1 to 5 + T, depth d at
// 2^d * 8 / T ms with d * 1000 * T nodes; on a FEN starting with "8/" at
// 2^d / 16 / T ms; then depth 6 + T at the movetime as its closing line.
// Against one thread: depth 6 in common (7 only if the closing line were
// taken), time 1 / T, nodes T; the "8/" position takes 4 ms to depth 6 on
// one thread, left out.
function withScratch(body) {
  const dir = mkdtempSync(join(tmpdir(), 'time-to-depth-'));
  try {
    const positions = join(dir, 'positions.cpp');
    writeFileSync(positions, ['    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",', '    "8/8/8/8/8/2k5/8/KBN5 w - -",', '    "4k3/8/8/8/8/8/8/4K2R w K - 3 40",', ''].join('\n'));
    return body(dir, positions);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test('a run against the scripted engine: the reference first, the options and positions sent, the figures', () => {
  withScratch((dir, positions) => {
    const log = join(dir, 'engine.log');
    const json = join(dir, 'runs.json');
    const out = execFileSync(
      process.execPath,
      [tool, '--engine', fakeEngine, '--threads', '4,2,4', '--movetime', '50', '--hash', '16', '--positions', positions, '--json', json],
      { env: { ...process.env, FAKE_LOG: log }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] },
    );
    assert.deepEqual(out.trim().split('\n'), [
      'Time to depth against one thread: 3 positions, go movetime 50, Hash 16 MB, no cores set',
      '4 threads: time to depth 0.250, nodes 4.000, mean depth 6.0, over 2 of 3 positions (left out: 1 under 20 ms on one thread)',
      '2 threads: time to depth 0.500, nodes 2.000, mean depth 6.0, over 2 of 3 positions (left out: 1 under 20 ms on one thread)',
    ]);
    const sent = readFileSync(log, 'utf8').split('\n');
    assert.deepEqual(
      sent.filter((l) => l.startsWith('setoption')),
      [1, 4, 2].flatMap((t) => [`setoption name Threads value ${t}`, 'setoption name Hash value 16']),
    );
    // Move counters are added where the FEN has none.
    assert.deepEqual(sent.filter((l) => l.startsWith('position')).slice(0, 3), [
      'position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
      'position fen 8/8/8/8/8/2k5/8/KBN5 w - - 0 1',
      'position fen 4k3/8/8/8/8/8/8/4K2R w K - 3 40',
    ]);
    assert.equal(sent.filter((l) => l === 'go movetime 50').length, 9);
    assert.equal(sent.filter((l) => l === 'ucinewgame').length, 9);

    // The saved runs compare again without an engine, to the same figures.
    const data = JSON.parse(readFileSync(json, 'utf8'));
    assert.deepEqual(data.runs.map((r) => r.threads), [1, 4, 2]);
    assert.deepEqual(data.runs[1].positions[0].depths['9'], { ms: 1024, nodes: 36000 });
    const again = execFileSync(process.execPath, [tool, '--compare', json, json], { encoding: 'utf8' });
    assert.deepEqual(again.trim().split('\n').slice(1), [
      '1 thread: time to depth 1.000, nodes 1.000, mean depth 6.0, over 2 of 3 positions (left out: 1 under 20 ms on one thread)',
      out.trim().split('\n')[1],
      out.trim().split('\n')[2],
    ]);
  });
});

test('failures: an engine without Threads, one that cannot start, bad options', () => {
  withScratch((dir, positions) => {
    const runTool = (args, env = {}) =>
      spawnSync(process.execPath, [tool, '--positions', positions, '--movetime', '10', ...args], {
        env: { ...process.env, ...env },
        encoding: 'utf8',
      });
    const noThreads = runTool(['--engine', fakeEngine, '--threads', '2'], { FAKE_NO_THREADS: '1' });
    assert.equal(noThreads.status, 1);
    assert.match(noThreads.stderr, /no Threads option/);
    const missing = runTool(['--engine', join(dir, 'no-such-engine')]);
    assert.equal(missing.status, 1);
    assert.match(missing.stderr, /cannot start|exited/);
    for (const args of [['--threads', '0'], ['--threads', '2,x'], ['--movetime', '-5'], ['--cores', '2-1'], ['--bogus', '1'], ['--hash'], ['--compare', 'a.json']]) {
      const r = runTool(args);
      assert.equal(r.status, 2, args.join(' '));
      assert.match(r.stderr, /usage:/, args.join(' '));
    }
  });
});
