// Playing a move on a context's board and taking it back.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/search_node.h"
#include "board/types.h"

namespace vigil {

// The piece a pawn becomes, decoded from the (signed) to-byte of its move:
// a plain to-square gives a queen of `colour`; the shifted encodings give a
// rook, bishop or knight of the colour the encoding names.
PieceKind* PromotionKindOf(BoardContext& cx, int toByte, int colour);

// Plays `move` from `parent` into `child`: changes the board, the lists and
// the counters, fills the child's per-ply fields and carries the static
// score over incrementally. The move must be pseudo-legal here (or NullMove).
// A child whose lineFlags has LineFlag::Decided is finished: its staticScore
// is the exact result. Either way it must be taken back with UnmakeMove.
void MakeMove(BoardContext& cx, SearchNode& parent, Move move, SearchNode& child);

// Takes back the move recorded in `child`: board, lists, piece scores and
// counters are as they were before MakeMove.
void UnmakeMove(BoardContext& cx, SearchNode& child);

// Sets child.key / child.check from the parent's key and the move just made.
// Call between MakeMove and UnmakeMove.
void UpdateHashKey(BoardContext& cx, SearchNode& child);

// Clears the castling rights whose rook no longer stands on its corner.
void UpdateCastlingRights(BoardContext& cx, SearchNode& node);

}  // namespace vigil
