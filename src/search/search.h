// The main search and the frontier search: fail-soft negamax over the board
// of the context they are handed, depth counted in units (a capture or threat costs one, a
// quiet move two).
#pragma once

#include <cstdint>

#include "board/search_node.h"
#include "board/types.h"
#include "search/search_state.h"

namespace vigil {

// No line of any search goes deeper than this many plies from the root: a
// node at the limit takes its static score. Every per-ply array is sized
// for it.
constexpr int MaxPly = 128;


// Searches `node` (the position on the board) to `depth` units (2 or more)
// inside the window (alpha, beta); beta comes first. `killers` is the pair
// shared by the node and its siblings; `childKillers` the pair its children
// share, which the caller keeps over all its moves, so that the children of
// the node's siblings share it too. `line` receives the best line (the
// caller sets line[0] to NullMove). `excluded` is null below the root, or
// points at the last Move of a list read downwards until a Move whose
// from-square is NoSquare: root moves in it are not searched. Returns the
// fail-soft score.
int Search(SearchContext& cx, SearchNode& node, int depth, int beta, int alpha, Move* killers, Move* childKillers, Move* line,
           const Move* excluded);

// The search of nodes with one unit or less left: no table, no stop test.
int FrontierSearch(SearchContext& cx, SearchNode& node, int depth, int beta, int alpha, Move* killers, Move* childKillers,
                   Move* line);

}  // namespace vigil
