// The reset of the board layer's state (BoardState, board.h). SetPosition
// builds the position and NewGame the key tables; this resets the rest (the
// node counter, the engine's colour, the evaluation's outputs that every
// move reads, the incremental terms) to what the module holds when it is
// loaded.
#pragma once

#include "board/board.h"

namespace vigil {

void ResetBoardState(BoardContext& cx);

}  // namespace vigil
