#include "game/host_moves.h"

namespace vigil {

// UNFINISHED: playing a game move arrives with make/unmake; until then every
// move is refused.
int PlayGameMove(Move) { return -1; }

}  // namespace vigil
