// The random generator and the key tables from which every HashKey is built.
#pragma once

#include <cstdint>

namespace vigil {

// x := x * 22695477 + 1; returns bits 16..30 of the new state (0..32767).
int NextRandom();
void SeedRandom(uint32_t state);

// Clears the key storage, reseeds the generator with 0 and gives every kind
// its key table, filled in kind-chain order; also zeroes the empty kind's
// square table. The same keys result every time.
void BuildKeyTables();

}  // namespace vigil
