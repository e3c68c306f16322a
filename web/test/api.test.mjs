// The API against the real engine, in its worker thread under Node.js:
// thinks under each kind of limit, stopping, and positions refused.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { parseUci } from 'chessops/util';
import { Vigil, readPosition } from '../src/vigil.mjs';

const Middlegame = 'r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/2P2N1P/PPB2PP1/RNBQR1K1 w - - 0 13';

function assertLegal(fen, moves, bestMove) {
  const { position } = readPosition(fen, moves);
  const move = parseUci(bestMove ?? '');
  assert.ok(move && position.isLegal(move), `${bestMove} is not legal in ${fen} ${moves.join(' ')}`);
}

describe('Vigil in a worker', () => {
  let vigil;
  before(async () => { vigil = await Vigil.create(); });
  after(() => vigil.terminate());

  test('a fixed-depth think reports deepening lines and returns a legal move', async () => {
    const moves = ['e2e4', 'c7c5', 'g1f3'];
    await vigil.position({ moves });
    const lines = [];
    const events = [];
    const listener = (event) => events.push(event.detail);
    vigil.addEventListener('line', listener);
    const result = await vigil.think({ depth: 10, onLine: (line) => lines.push(line) });
    vigil.removeEventListener('line', listener);
    assertLegal(undefined, moves, result.bestMove);
    assert.ok(lines.length > 0);
    assert.deepEqual(events, lines);
    assert.deepEqual(result.line, lines.at(-1));
    assert.equal(result.line.depth, 10);
    assert.equal(result.bestMove, result.line.pv[0]);
    assert.equal(result.line.san.length, result.line.pv.length);
    for (let i = 1; i < lines.length; ++i) assert.ok(lines[i].depth >= lines[i - 1].depth);
  });

  test('a think of T ms ends between 0.9 T and T + 100 ms', async () => {
    await vigil.position({ fen: Middlegame });
    for (const movetime of [300, 1500]) {
      const result = await vigil.think({ movetime });
      assert.ok(result.elapsedMs >= 0.9 * movetime && result.elapsedMs <= movetime + 100,
        `a think of ${movetime} ms took ${result.elapsedMs} ms`);
      assertLegal(Middlegame, [], result.bestMove);
    }
  });

  test('stop ends an infinite think at once with a legal move', async () => {
    await vigil.position({ fen: Middlegame });
    const thought = vigil.think({ infinite: true });
    await new Promise((done) => setTimeout(done, 400));
    const stopped = performance.now();
    vigil.stop();
    const result = await thought;
    assert.ok(performance.now() - stopped < 100, `ended ${performance.now() - stopped} ms after stop`);
    assertLegal(Middlegame, [], result.bestMove);
  });

  test('stop also ends a think still waiting in the queue', async () => {
    await vigil.position({ fen: Middlegame });
    const first = vigil.think({ infinite: true });
    const second = vigil.think({ infinite: true });
    setTimeout(() => vigil.stop(), 200);
    const started = performance.now();
    for (const result of await Promise.all([first, second])) assertLegal(Middlegame, [], result.bestMove);
    assert.ok(performance.now() - started < 1000);
    // A stop between thinks does not reach the next one.
    const next = await vigil.think({ movetime: 300 });
    assert.ok(next.elapsedMs >= 270, `the next think took ${next.elapsedMs} ms`);
  });

  test('a refused position is an error that leaves the previous one', async () => {
    // Only the king can move here: any move of the previous position's other
    // pieces would show that it was replaced.
    const fen = '7k/8/8/8/8/8/6q1/K7 w - - 0 1';
    await vigil.position({ fen });
    for (const bad of [{ fen: 'not a position' }, { fen: '8/8/8/8/8/8/8/8 w - - 0 1' }, { moves: ['e2e5'] }]) {
      await assert.rejects(vigil.position(bad), (error) => error.position === true && error.message.length > 0);
    }
    const result = await vigil.think({ depth: 6 });
    assertLegal(fen, [], result.bestMove);
  });

  test('moves reach the engine with castling and promotions', async () => {
    // After castling the rook stands on f1; the free queen is the move.
    const fen = '3k4/P7/8/8/8/8/8/4K2R w K - 0 1';
    const moves = ['e1g1', 'd8e7'];
    await vigil.position({ fen, moves });
    const result = await vigil.think({ depth: 8 });
    assertLegal(fen, moves, result.bestMove);
    assert.equal(result.bestMove, 'a7a8q');
    assert.equal(result.line.san[0], 'a8=Q');
  });

  test('a side with no legal move gets no move', async () => {
    await vigil.position({ fen: '7k/6Q1/6K1/8/8/8/8/8 b - - 0 1' });
    const result = await vigil.think({ depth: 4 });
    assert.equal(result.bestMove, null);
  });

  test('a new game takes the table size it is given', async () => {
    const { hashBytes } = await vigil.newGame({ hashBytes: 1 << 20 });
    assert.ok(hashBytes > 0 && hashBytes <= 1 << 20 && hashBytes % 12 === 0, `${hashBytes} bytes`);
    assert.ok((await vigil.newGame()).hashBytes > 1 << 20);
  });

  test('a new game clears the table: the same think searches the same tree', async () => {
    const nodes = [];
    for (let i = 0; i < 2; ++i) {
      await vigil.newGame();
      await vigil.position({ fen: Middlegame });
      nodes.push((await vigil.think({ depth: 9 })).line.nodes);
    }
    assert.equal(nodes[0], nodes[1]);
  });
});
