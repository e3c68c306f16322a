// The copy of one context's board model into another.
#pragma once

#include "board/board.h"

namespace vigil {

// Makes `to` hold the same position as `from`, with everything the board
// model keeps besides it. The record points into itself (kind links and
// tables, list links, the board's entries, the side records, the root node's
// cursors): the copy takes the record whole, then moves every pointer into
// the source's record to the same place in its own, so that the copy is a
// board model of its own that shares nothing with the source.
void CopyBoardState(BoardContext& to, const BoardContext& from);

}  // namespace vigil
