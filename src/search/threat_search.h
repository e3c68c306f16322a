// The null move and the threat it reveals, the upkeep of incremental scores
// after deep full evaluations, and the single-pawn ending draws.
#pragma once

#include <cstdint>

#include "board/search_node.h"
#include "search/search_state.h"

namespace vigil {


// Fills `child` as the node with the side to move passing; nothing moves.
void MakeNullMove(SearchContext& cx, SearchNode& node, SearchNode& child);

// Finds what the opponent threatens at `node` by a null-move search of
// `depth` units whose reply must beat `floor` (and the static score by 55),
// and records it in the node's threat fields and flags.
void ThreatSearch(SearchContext& cx, SearchNode& node, int floor, int depth);

// When the tables are stale: rebuilds them at the nearest fully evaluated
// ancestor and replays the line to refresh the node's static score.
void ReevaluateLine(SearchContext& cx, SearchNode& node);

// Marks a side that cannot win a single-pawn ending in the child's lineFlags.
void PawnEndingDraws(SearchContext& cx, SearchNode& child);

}  // namespace vigil
