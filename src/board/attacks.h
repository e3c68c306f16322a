// Attack detection on the global board.
#pragma once

#include "board/board.h"
#include "board/search_node.h"

namespace vigil {

// The square of the first piece after `start` in list order that attacks
// `target` (start: a SideInfo head for a whole colour, or a piece node to
// continue after it); NoSquare if none. Lists run cheapest first.
Square FindAttacker(Square target, const PieceNode* start);

// True when a piece of node.otherSide attacks `square`.
bool IsAttacked(const SearchNode& node, Square square);

}  // namespace vigil
