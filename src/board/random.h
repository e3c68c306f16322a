// The engine's one random generator: it fills the key tables of a new game
// and draws the small opening noise of a think.
#pragma once

#include <cstdint>

namespace vigil {

// x := x * 22695477 + 1 at every draw; 1 when the module is loaded.
struct RandomGenerator {
    uint32_t state = 1;
};

// Advances the state; returns bits 16..30 of the new state (0..32767).
int NextRandom(RandomGenerator& random);
void SeedRandom(RandomGenerator& random, uint32_t state);

}  // namespace vigil
