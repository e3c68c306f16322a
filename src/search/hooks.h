// The engine-side hooks through which the engine's own code reports while it
// thinks. Each points at its bridge to the host after EngineInit; a caller
// calls a hook only when it is not null (a think may switch one off).
#pragma once

#include "board/search_node.h"
#include "board/types.h"

namespace vigil {

struct SearchContext;

// Depth, score from the root's side to move, the line (at most 19 Moves,
// NullMove-terminated when shorter) and 1 when the score is only a lower
// bound; the search that reports it comes first, with its node count and clock.
using LineReportFunction = void (*)(SearchContext& cx, int depth, int score, const Move* line, int failHigh);
// Depth and the root's child whose search begins, or null for a new depth.
using CurrentMoveFunction = void (*)(int depth, const SearchNode* node);
// The search whose board is asked about, side to move, en-passant square (0
// when none) and where the result goes;
// returns 1 when the host's endgame database knows the position.
using BoardProbeFunction = int (*)(SearchContext& cx, int side, Square epSquare, int* result);
// Arms the host's move timer for `limit` ms and keeps the extension back;
// 0 and 0 cancel.
using TimerFunction = int (*)(int limit, int extendedLimit);

// The hooks themselves are members of the search's state (search_state.h).

}  // namespace vigil
