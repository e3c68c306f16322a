// Lazy move generation: each SearchNode hands out its moves one at a time
// from its pending stack, refilled with the moves of one piece at a time.
#pragma once

#include "board/search_node.h"
#include "board/types.h"
#include "board/board.h"

namespace vigil {

// The next pseudo-legal move at `node`, NullMove when all are exhausted (and
// on every later call). Moves already on the stack come first; then the
// pieces in list order, the threatened piece first while a threat is known.
Move NextMove(BoardContext& cx, SearchNode& node);

// The next tactical move: captures (en passant included) and pawn advances
// to the seventh or eighth rank; NullMove when exhausted.
Move NextCapture(BoardContext& cx, SearchNode& node);

// Whether the generator produces `move` at `node` (its stack and cursor are
// left alone): a move remembered from elsewhere is playable here.
bool IsGenerated(BoardContext& cx, const SearchNode& node, Move move);

// Pushes a remembered move (hash, killer, reply) if it is playable here and
// gains more than node.futilityMargin. Never takes en passant, castling or
// under-promotions.
void PushCandidate(BoardContext& cx, SearchNode& node, Move move);

// Pushes the capture of `square` by the cheapest attacker of the side to move.
void PushCaptureOn(BoardContext& cx, SearchNode& node, Square square);

// Pushes a pawn capture of `square`, or failing that the remembered answer
// to a threat there.
void PushPawnCaptureOn(BoardContext& cx, SearchNode& node, Square square);

}  // namespace vigil
