/*
 * Steps a linear congruential generator modulo 2^32; from state 1 the first draw is 346.
 */
#include "board/random.h"

namespace vigil {

int NextRandom(RandomGenerator& random) {
    random.state = random.state * 22695477u + 1u;
    return static_cast<int>((random.state >> 16) & 0x7FFF);
}

void SeedRandom(RandomGenerator& random, uint32_t state) { random.state = state; }

}  // namespace vigil
