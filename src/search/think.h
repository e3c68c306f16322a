// The think: iterative deepening over the game position under the time
// control, with the quick-move verification, the multi-line mode, the
// ponder and stop protocol and the final report.
#pragma once

#include <cstdint>

#include "board/search_node.h"
#include "board/stopwatch.h"
#include "search/search_state.h"

namespace vigil {

// A think searches at most this many lines: the exclusion list holds the
// first move of every line above a bottom entry, 100 moves in all.
constexpr int MaxThinkLines = 99;

// The root as a search starts from it, as a think prepares it (no hint, no killer, no parent, mated at ply 0, no remembered replies,
// no draw adjustment yet, both capture allowances, an empty stack).
void PrepareRoot(SearchContext& cx, SearchNode& root);

// Thinks on RootNode for `linesWanted` lines; `mode` not 0 means pondering,
// and 2 also keeps the transposition table after many reversible moves.
// Go has set EngineColour and ThinkMode, and made sure that there is a table
// and a position. Returns what the host's timer callback returned for the
// final cancelling call, or 0 when there is none.
int Think(SearchContext& cx, int linesWanted, int mode);

}  // namespace vigil
