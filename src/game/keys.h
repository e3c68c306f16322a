// The key tables from which every HashKey is built.
#pragma once

#include "game/position.h"

#include <cstdint>

namespace vigil {

// Clears the engine's key tables, reseeds the engine's generator with 0 and
// gives every kind of the context its key table, filled in kind-chain order;
// also zeroes the empty kind's square table. The same keys result every
// time.
void BuildKeyTables(GameContext& cx);

}  // namespace vigil
