// Searches that look only at captures: the leaf search, the exchange on the
// last move's square, and the re-test of a threat after a move.
#pragma once

#include "board/search_node.h"
#include "board/types.h"
#include "search/search_state.h"

namespace vigil {

// The leaf search: stand pat on the static score, then captures and pawn
// advances to the last two ranks, with futility pruning and the two-turn
// capture allowance. The line it writes is at most the best move. The
// killer pairs are Search's.
int CaptureSearch(SearchContext& cx, SearchNode& node, int beta, int alpha, Move* killers, Move* childKillers, Move* line);

// Plays out the exchange on the square of the node's last move, attackers
// cheapest first. When `out` is given it receives the capture that last
// raised alpha. Leaves node.genCursor at the last attacker tried.
int ExchangeSearch(SearchContext& cx, SearchNode& node, int beta, int alpha, Move* out);

// True when `threat` (a move of the side to move at `child`) still wins
// material after the move that made `child`.
bool ThreatStillWorks(SearchContext& cx, SearchNode& child, Move threat);

}  // namespace vigil
