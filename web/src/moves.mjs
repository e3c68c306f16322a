// The engine's moves and the text of the usual notation. An engine Move is
// 16 bits: the from-square in the low byte, the to-byte in the high byte,
// both 0x88 squares (rank * 16 + file). An under-promotion shifts the
// to-square off the board: by +0x10, +0x20, +0x30 (rook, bishop, knight) on
// the eighth rank, by the same amounts downwards on the first; a pawn that
// reaches the last rank on an unshifted square becomes a queen.
import { parseSquare, makeSquare } from 'chessops/util';

const ShiftPiece = ['q', 'r', 'b', 'n'];

// chessops numbers a square file + 8 * rank; the engine rank * 16 + file.
export const toEngineSquare = (square) => (square >> 3) * 16 + (square & 7);
export const fromEngineSquare = (square) => (square >> 4) * 8 + (square & 7);

// The move and promotion letter that PlayMove takes for a move in long
// algebraic text ("e2e4", "e7e8n", castling as the king's move "e1g1");
// null when the text is not a move's shape.
export function engineMoveFromUci(text) {
  const match = /^([a-h][1-8])([a-h][1-8])([qrbn]?)$/.exec(text);
  if (!match) return null;
  const from = toEngineSquare(parseSquare(match[1]));
  const to = toEngineSquare(parseSquare(match[2]));
  const letter = match[3] && match[3] !== 'q' ? match[3].toUpperCase().charCodeAt(0) : 0;
  return { move: from | (to << 8), promotionLetter: letter };
}

// The long algebraic text of an engine Move; `isPawn(fromSquare)` (chessops
// numbering) tells whether a pawn stands on its from-square, which makes an
// unshifted move to the last rank a queen promotion. Null when the move is
// not on the board.
export function uciFromEngineMove(move, isPawn) {
  const fromByte = move & 0xff;
  const toByte = (move >> 8) & 0xff;
  if (fromByte & 0x88) return null;
  let to = toByte;
  let shift = 0;
  if (toByte & 0x88) {
    // A shifted promotion: 0x70 + 0x10 * shift, or 0x00 - 0x10 * shift as a
    // byte, whose high nibble is 8 to 10 or 13 to 15.
    if (toByte & 0x08) return null;
    const high = toByte >> 4;
    if (high >= 8 && high <= 10) [to, shift] = [0x70 | (toByte & 7), high - 7];
    else if (high >= 13) [to, shift] = [toByte & 7, 16 - high];
    else return null;
  }
  const from = fromEngineSquare(fromByte);
  const lastRank = to >> 4 === 7 || to >> 4 === 0;
  const promotion = shift > 0 ? ShiftPiece[shift] : lastRank && isPawn(from) ? 'q' : '';
  return makeSquare(from) + makeSquare(fromEngineSquare(to)) + promotion;
}
