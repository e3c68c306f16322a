#include "board/random.h"

#include "board/board.h"

namespace vigil {

int NextRandom(BoardContext& cx) {
    cx.board.RandomState = cx.board.RandomState * 22695477u + 1u;
    return static_cast<int>((cx.board.RandomState >> 16) & 0x7FFF);
}

void SeedRandom(BoardContext& cx, uint32_t state) { cx.board.RandomState = state; }

}  // namespace vigil
