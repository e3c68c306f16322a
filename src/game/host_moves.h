// Moves of the game, played by the host on the engine's board.
#pragma once

#include "board/types.h"
#include "game/position.h"

namespace vigil {

// Plays a (converted) host move on RootNode as a game move. Returns 0, or -1
// without changing anything when the move is not legal in the game position.
int PlayGameMove(GameContext& cx, Move move);

}  // namespace vigil
