/*
 * Keeps the generator's whole state in Brd.RandomState, so restoring that value repeats the
 * sequence.
 */
#include "board/random.h"

#include "board/board.h"

namespace vigil {

int NextRandom() {
    Brd.RandomState = Brd.RandomState * 22695477u + 1u;
    return static_cast<int>((Brd.RandomState >> 16) & 0x7FFF);
}

void SeedRandom(uint32_t state) { Brd.RandomState = state; }

}  // namespace vigil
