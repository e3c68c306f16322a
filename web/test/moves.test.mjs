// The engine's move encoding against the usual notation, and the checks of
// a position before the engine sees it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { engineMoveFromUci, uciFromEngineMove } from '../src/moves.mjs';
import { readPosition, describeScore, PositionError } from '../src/session.mjs';

const move = (from, to) => from | (to << 8);
const pawn = () => true;
const noPawn = () => false;

test('engine moves read as long algebraic text', () => {
  const cases = [
    [move(0x14, 0x34), noPawn, 'e2e4'],
    [move(0x04, 0x06), noPawn, 'e1g1'],          // castling is the king's move
    [move(0x66, 0x76), pawn, 'g7g8q'],           // unshifted to the last rank: a queen
    [move(0x66, 0x76), noPawn, 'g7g8'],          // a rook going there is no promotion
    [move(0x66, 0x86), pawn, 'g7g8r'],
    [move(0x66, 0x96), pawn, 'g7g8b'],
    [move(0x66, 0xa6), pawn, 'g7g8n'],
    [move(0x11, 0x01), pawn, 'b2b1q'],
    [move(0x11, 0xf1), pawn, 'b2b1r'],           // 0x01 - 0x10, wrapped
    [move(0x11, 0xe1), pawn, 'b2b1b'],
    [move(0x11, 0xd1), pawn, 'b2b1n'],
    [move(0x0c, 0x0c), noPawn, null],            // NullMove
    [move(0x14, 0xb4), pawn, null],              // no promotion shift is that large
    [move(0x14, 0x3c), pawn, null],              // off the board by file
  ];
  for (const [engineMove, isPawn, text] of cases)
    assert.equal(uciFromEngineMove(engineMove, isPawn), text, `move 0x${engineMove.toString(16)}`);
});

test('long algebraic text becomes the move and promotion letter PlayMove takes', () => {
  const cases = [
    ['e2e4', { move: move(0x14, 0x34), promotionLetter: 0 }],
    ['e8c8', { move: move(0x74, 0x72), promotionLetter: 0 }],
    ['g7g8q', { move: move(0x66, 0x76), promotionLetter: 0 }],   // a queen needs no letter
    ['g7g8n', { move: move(0x66, 0x76), promotionLetter: 'N'.charCodeAt(0) }],
    ['b2b1r', { move: move(0x11, 0x01), promotionLetter: 'R'.charCodeAt(0) }],
    ['e2e9', null], ['e2', null], ['e2e4k', null], ['E2E4', null],
  ];
  for (const [text, expected] of cases) assert.deepEqual(engineMoveFromUci(text), expected, text);
});

test('a position is refused with a message that says what is wrong', () => {
  const cases = [
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1', [], /board field/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', [], /side to move/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1', [], /en-passant/],
    ['8/8/8/8/8/8/8/K7 w - - 0 1', [], /one king/],
    ['k7/1Q6/8/8/8/8/8/K7 w - - 0 1', [], /not to move is in check/],
    ['P3k3/8/8/8/8/8/8/4K3 w - - 0 1', [], /first or last rank/],
    [undefined, ['e2e5'], /illegal move e2e5/],
    [undefined, ['e2e4', 'e2e4'], /illegal move e2e4 after e2e4/],
  ];
  for (const [fen, moves, message] of cases) {
    assert.throws(() => readPosition(fen, moves), (error) => error instanceof PositionError && message.test(error.message),
      `${fen} ${moves}`);
  }
});

test('a sound position and its moves are taken as they are', () => {
  const { position, moves } = readPosition('r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', ['e1g1', 'e8c8']);
  assert.deepEqual(moves, ['e1g1', 'e8c8']);
  assert.equal(position.board.get(6)?.role, 'king');   // g1
  assert.equal(position.board.get(58)?.role, 'king');  // c8
  assert.equal(readPosition().position.fullmoves, 1);
});

test('scores from the mate bound up are mates in whole moves', () => {
  assert.deepEqual(describeScore(35), { cp: 35 });
  assert.deepEqual(describeScore(-9899), { cp: -9899 });
  assert.deepEqual(describeScore(9997), { cp: 9997, mate: 1 });    // mates at ply 1
  assert.deepEqual(describeScore(9995), { cp: 9995, mate: 2 });    // ply 3
  assert.deepEqual(describeScore(-9996), { cp: -9996, mate: -1 }); // mated at ply 2
});
