// The key tables from which every HashKey is built.
#pragma once

#include "game/position.h"

#include <cstdint>

namespace vigil {

// Clears the key storage, reseeds the generator with 0 and gives every kind
// its key table, filled in kind-chain order; also zeroes the empty kind's
// square table. The same keys result every time.
void BuildKeyTables(GameContext& cx);

}  // namespace vigil
