// How much of a line is legal: the search near the leaves plays moves that
// may leave the mover's king attacked (a king capture refutes them), so the
// last move of a line it reports can be one that no game may play.
#pragma once

#include "board/board.h"
#include "board/search_node.h"
#include "board/types.h"

namespace vigil {

// The number of moves at the start of `line` (at most `length`, up to its
// first NullMove) that are legal one after the other from `node`, the
// position on the board. The board, `node` and the node count are left as
// they were.
int LegalLineLength(BoardContext& cx, SearchNode& node, const Move* line, int length);

}  // namespace vigil
