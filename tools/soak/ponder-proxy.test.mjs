// The ponder proxy between a runner (played by the tests) and a scripted
// engine: what the engine is sent, what the runner gets back, and the
// faults it records. Run with: node --test tools/soak/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const proxy = join(here, 'ponder-proxy.mjs');
const fake = join(here, 'fake-engine.mjs');

// Starts the proxy over the fake engine and plays the runner's side.
function start({ ponder = true, mode = '', stopTimeout = 5000 } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'ponder-proxy-'));
  const files = {
    engine: join(dir, 'engine.log'),
    faults: join(dir, 'faults.jsonl'),
    stats: join(dir, 'stats.jsonl'),
    moves: join(dir, 'moves.jsonl'),
  };
  const args = [proxy, ...(ponder ? ['--ponder'] : []), '--faults', files.faults, '--stats', files.stats,
    '--moves', files.moves, '--stop-timeout', String(stopTimeout), '--', process.execPath, fake];
  const child = spawn(process.execPath, args, {
    env: { ...process.env, FAKE_LOG: files.engine, FAKE_MODE: mode },
    stdio: ['pipe', 'pipe', 'ignore'],
  });
  const received = [];
  let waiter = null;
  createInterface({ input: child.stdout }).on('line', (line) => {
    received.push(line);
    if (waiter && waiter.pred(line)) {
      const w = waiter;
      waiter = null;
      w.resolve(line);
    }
  });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const readLines = (f) => (existsSync(f) ? readFileSync(f, 'utf8').split('\n').filter(Boolean) : []);
  return {
    received,
    exited,
    send: (line) => child.stdin.write(line + '\n'),
    // The next line from the proxy that matches, or a rejection after a while.
    expect(pred, ms = 3000) {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no matching line; got: ${received.join(' | ')}`)), ms);
        waiter = { pred, resolve: (l) => (clearTimeout(timer), resolve(l)) };
      });
    },
    engineLines: () => readLines(files.engine),
    faults: () => readLines(files.faults).map((l) => JSON.parse(l)),
    stats: () => readLines(files.stats).map((l) => JSON.parse(l)),
    moves: () => readLines(files.moves).map((l) => JSON.parse(l)),
    cleanUp: () => rmSync(dir, { recursive: true, force: true }),
  };
}

const isBestmove = (l) => l.startsWith('bestmove');
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

async function handshake(p) {
  p.send('uci');
  await p.expect((l) => l === 'uciok');
  p.send('isready');
  await p.expect((l) => l === 'readyok');
}

test('ponderhit when the opponent plays the expected move, stop and a swallowed move otherwise', async () => {
  const p = start();
  try {
    await handshake(p);
    p.send('position startpos');
    p.send('go wtime 1000 btime 1000 winc 10 binc 10');
    assert.equal(await p.expect(isBestmove), 'bestmove e2e4 ponder e7e5');
    await pause(100);
    // The opponent plays the expected move: ponderhit, and the move the
    // engine makes then is the runner's.
    p.send('position startpos moves e2e4 e7e5');
    p.send('go wtime 1000 btime 1000 winc 10 binc 10');
    assert.equal(await p.expect(isBestmove), 'bestmove d2d4 ponder d7d5');
    await pause(100);
    // Another move: the ponder search is stopped, its move swallowed, and
    // the runner's position and go reach the engine.
    p.send('position startpos moves e2e4 e7e5 d2d4 c7c5');
    p.send('go wtime 900 btime 1000 winc 10 binc 10');
    assert.equal(await p.expect(isBestmove), 'bestmove e2e4 ponder e7e5');
    await pause(100);
    // The game ends: the ponder search is stopped before ucinewgame.
    p.send('ucinewgame');
    p.send('isready');
    await p.expect((l) => l === 'readyok');
    p.send('quit');
    assert.equal(await p.exited, 0);

    assert.equal(p.received.filter(isBestmove).length, 3, p.received.join(' | '));
    const sent = p.engineLines();
    const at = (line) => sent.indexOf(line);
    assert.ok(at('setoption name Ponder value true') > at('uci'));
    // The first ponder search: the position after both moves, the clocks of
    // a GUI (White's less the time its move took, plus its increment).
    assert.ok(at('position startpos moves e2e4 e7e5') > 0);
    const ponderGo = sent.find((l) => l.startsWith('go ponder'));
    const wtime = Number(ponderGo.match(/wtime (\d+)/)[1]);
    assert.ok(wtime > 500 && wtime <= 1010, ponderGo);
    assert.match(ponderGo, /btime 1000 winc 10 binc 10$/);
    assert.ok(at('ponderhit') > at(ponderGo));
    // The miss: stop, then the runner's own position and go.
    const stop = sent.indexOf('stop');
    assert.ok(stop > at('ponderhit'));
    assert.equal(sent[stop + 1], 'position startpos moves e2e4 e7e5 d2d4 c7c5');
    assert.equal(sent[stop + 2], 'go wtime 900 btime 1000 winc 10 binc 10');
    assert.ok(sent.lastIndexOf('stop') < sent.lastIndexOf('ucinewgame'));
    // Both swallowed moves are kept for the legality check.
    assert.deepEqual(p.moves().map((m) => m.move), ['g1f3', 'g1f3']);
    assert.equal(p.moves()[0].position, 'position startpos moves e2e4 e7e5 d2d4 d7d5');
    assert.deepEqual(p.faults(), []);
    const [stats] = p.stats();
    assert.equal(stats.ponderHits, 1);
    assert.equal(stats.ponderMisses, 1);
    assert.equal(stats.ponderAbandoned, 1);
  } finally {
    p.cleanUp();
  }
});

test('without --ponder every line passes through untouched', async () => {
  const p = start({ ponder: false });
  try {
    await handshake(p);
    const commands = ['setoption name MultiPV value 3', 'ucinewgame', 'position startpos moves e2e4', 'go wtime 5 btime 5'];
    for (const c of commands) p.send(c);
    await p.expect(isBestmove);
    p.send('quit');
    assert.equal(await p.exited, 0);
    assert.deepEqual(p.engineLines(), ['uci', 'isready', ...commands, 'quit']);
    assert.deepEqual(p.faults(), []);
  } finally {
    p.cleanUp();
  }
});

// Each kind of misbehaviour is recorded; a dead engine takes the proxy with
// it, with the engine's exit status, so that the runner sees a crash.
test('faults of the engine are recorded', async (t) => {
  const cases = [
    { mode: 'early', kind: 'bestmove while pondering', exit: 0 },
    { mode: 'hang', kind: 'hang', exit: 137 },
    { mode: 'crash', kind: 'crash', exit: 3 },
    { mode: 'error', kind: 'engine error line', exit: 0 },
  ];
  for (const c of cases) {
    await t.test(c.mode, async () => {
      const p = start({ mode: c.mode, stopTimeout: 300 });
      try {
        await handshake(p);
        p.send('position startpos');
        p.send('go wtime 1000 btime 1000');
        await p.expect(isBestmove);
        await pause(100);
        p.send('position startpos moves e2e4 c7c5');
        p.send('go wtime 1000 btime 1000');
        if (c.exit === 0) {
          await p.expect(isBestmove);
          p.send('quit');
        }
        assert.equal(await p.exited, c.exit);
        assert.ok(p.faults().some((f) => f.kind === c.kind), JSON.stringify(p.faults()));
        // The runner never sees a move the engine did not make for it.
        assert.ok(p.received.filter(isBestmove).length <= 2);
      } finally {
        p.cleanUp();
      }
    });
  }
});
