// The repeating-control proxy between a runner (played by the tests) and a
// scripted engine: the clocks and moves-to-go it sends, and the forfeits it
// records. Run with: node --test tools/clock/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const proxy = join(here, 'repeat-proxy.mjs');
const fake = join(here, 'testdata', 'engine.mjs');

function start({ tc, margin = 100, delayMs = 0 }) {
  const dir = mkdtempSync(join(tmpdir(), 'repeat-proxy-'));
  const files = { engine: join(dir, 'engine.log'), forfeits: join(dir, 'forfeits.jsonl') };
  const child = spawn(process.execPath, [proxy, '--tc', tc, '--margin', String(margin), '--forfeits', files.forfeits, '--', process.execPath, fake], {
    env: { ...process.env, FAKE_LOG: files.engine, FAKE_DELAY_MS: String(delayMs) },
    stdio: ['pipe', 'pipe', 'ignore'],
  });
  const waiting = [];
  const received = [];
  createInterface({ input: child.stdout }).on('line', (line) => {
    received.push(line);
    if (line.startsWith('bestmove')) waiting.shift()?.(line);
  });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const readLines = (f) => (existsSync(f) ? readFileSync(f, 'utf8').split('\n').filter(Boolean) : []);
  return {
    received,
    exited,
    send: (line) => child.stdin.write(line + '\n'),
    // Sends a position and go and waits for the bestmove.
    async think(position, go) {
      const done = new Promise((resolve) => waiting.push(resolve));
      child.stdin.write(`${position}\n${go}\n`);
      return done;
    },
    engineLines: () => readLines(files.engine),
    forfeits: () => readLines(files.forfeits).map((l) => JSON.parse(l)),
    cleanUp: () => rmSync(dir, { recursive: true, force: true }),
  };
}

const plies = (n) => Array.from({ length: n }, (_, i) => (i % 2 ? 'g8f6' : 'g1f3')).join(' ');
const blackToMove = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';

// Each case is one game through one proxy: the runner's position and go
// (its base is read from the mover's first clock), and the go the engine
// must get.
const CASES = [
  {
    name: '40 moves in 60 s against a runner clock of 100000 s, the engine White',
    tc: '40/60',
    moves: [
      ['position startpos', 'go wtime 100000 btime 100000 winc 0 binc 0', 'go wtime 60000 btime 60000 movestogo 40'],
      // White used 500 ms, Black 300 ms.
      [`position startpos moves ${plies(2)}`, 'go wtime 99500 btime 99700 winc 0 binc 0', 'go wtime 59500 btime 59700 movestogo 39'],
      // 39 moves each: White used 58 s, Black 55 s; one move to the control.
      [`position startpos moves ${plies(78)}`, 'go wtime 42000 btime 45000 winc 0 binc 0', 'go wtime 2000 btime 5000 movestogo 1'],
      // Past the control: a second period of 60 s for both.
      [`position startpos moves ${plies(80)}`, 'go wtime 41000 btime 44000 winc 0 binc 0', 'go wtime 61000 btime 64000 movestogo 40'],
    ],
  },
  {
    name: 'an increment of its own, the engine White in a game where Black moved first',
    tc: '40/60+1',
    moves: [
      // Black's first move took 1000 ms and gained 1000 ms.
      [`position fen ${blackToMove} moves g8f6`, 'go wtime 100000 btime 99000 winc 0 binc 0', 'go wtime 60000 btime 60000 winc 1000 binc 1000 movestogo 40'],
      // White has made one move (2000 ms), Black two (2500 ms).
      [`position fen ${blackToMove} moves ${plies(3)}`, 'go wtime 98000 btime 97500 winc 0 binc 0', 'go wtime 59000 btime 59500 winc 1000 binc 1000 movestogo 39'],
    ],
  },
  {
    name: 'a runner with an increment, and its other limits kept',
    tc: '40/60',
    moves: [
      ['position startpos', 'go wtime 100000 btime 100000 winc 1000 binc 1000', 'go wtime 60000 btime 60000 movestogo 40'],
      // The runner added its 1000 ms after White's 500 ms and Black's 300 ms.
      [`position startpos moves ${plies(2)}`, 'go wtime 100500 btime 100700 winc 1000 binc 1000 depth 5', 'go wtime 59500 btime 59700 movestogo 39 depth 5'],
    ],
  },
];

test('the go of a repeating control, worked out from the runner\'s clocks', async () => {
  for (const c of CASES) {
    const p = start({ tc: c.tc });
    try {
      p.send('uci');
      p.send('ucinewgame');
      for (const [position, go] of c.moves) assert.equal(await p.think(position, go), 'bestmove e2e4', c.name);
      p.send('quit');
      assert.equal(await p.exited, 0, c.name);
      // Everything but go passes through as it came.
      const expected = ['uci', 'ucinewgame', ...c.moves.flatMap(([position, , go]) => [position, go]), 'quit'];
      assert.deepEqual(p.engineLines(), expected, c.name);
      assert.ok(p.received.includes('uciok'), c.name);
      assert.deepEqual(p.forfeits(), [], c.name);
    } finally {
      p.cleanUp();
    }
  }
});

test('a move over the clock and the margin is recorded as a forfeit', async () => {
  // 40 moves in 0.1 s; the engine takes 300 ms, over 100 ms + 50 ms.
  const p = start({ tc: '40/0.1', margin: 50, delayMs: 300 });
  try {
    const position = `position startpos moves ${plies(2)}`;
    await p.think('position startpos', 'go wtime 100000 btime 100000 winc 0 binc 0');
    // The move is still passed on: the runner's game goes on and the
    // report scores the forfeit.
    assert.equal(await p.think(position, 'go wtime 99700 btime 99900 winc 0 binc 0'), 'bestmove e2e4');
    p.send('quit');
    await p.exited;
    const forfeits = p.forfeits();
    assert.equal(forfeits.length, 2);
    assert.deepEqual(forfeits.map((f) => [f.move, f.clockMs]), [[1, 100], [2, -200]]);
    assert.ok(forfeits.every((f) => f.usedMs >= 300));
    assert.equal(forfeits[1].position, position);
  } finally {
    p.cleanUp();
  }
});
