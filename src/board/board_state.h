// The board layer's state besides the position itself: the node counter,
// the engine's colour, the evaluation's outputs that every move reads and
// the incremental terms. SetPosition builds the position; this resets the
// rest to what the module holds when it is loaded.
#pragma once

namespace vigil {

void ResetBoardState();

}  // namespace vigil
