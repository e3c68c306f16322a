// The engine's one random generator: it fills the key tables of a new game
// and draws the small opening noise of a think.
#pragma once

#include "board/board.h"

#include <cstdint>

namespace vigil {

// x := x * 22695477 + 1; returns bits 16..30 of the new state (0..32767).
int NextRandom(BoardContext& cx);
void SeedRandom(BoardContext& cx, uint32_t state);

}  // namespace vigil
