#include "board/random.h"

namespace vigil {

namespace {
uint32_t RandomState = 1;
}

int NextRandom() {
    RandomState = RandomState * 22695477u + 1u;
    return static_cast<int>((RandomState >> 16) & 0x7FFF);
}

void SeedRandom(uint32_t state) { RandomState = state; }

}  // namespace vigil
