// Run in a scratch project that installed the packed package: a search
// through the package's entry, as the package's README shows it.
import assert from 'node:assert/strict';
import { Vigil } from 'vigil-chess';
import { parseFen } from 'chessops/fen';
import { Chess } from 'chessops/chess';
import { parseUci } from 'chessops/util';

const fen = 'r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3';
const vigil = await Vigil.create();
await vigil.position({ fen, moves: ['f1b5', 'a7a6'] });
const lines = [];
const { bestMove, line } = await vigil.think({ movetime: 500, onLine: (l) => lines.push(l) });
const position = Chess.fromSetup(parseFen(fen).unwrap()).unwrap();
position.play(parseUci('f1b5'));
position.play(parseUci('a7a6'));
assert.ok(position.isLegal(parseUci(bestMove)), `${bestMove} is not legal`);
assert.ok(lines.length > 0 && line.depth > 0);
await assert.rejects(vigil.position({ fen: 'rnbqkbnr/pppppppp w' }));
vigil.terminate();
console.log(`the package's engine played ${bestMove} (${line.san.join(' ')}) at depth ${line.depth}`);
