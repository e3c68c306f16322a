// The lines of the sliders as occupancy sets: from each square, the squares
// beyond it in each of the eight slider directions, up to the edge of the
// board. With the set of occupied squares they give the first piece along a
// line without stepping over the empty squares before it.
#pragma once

#include <bit>
#include <cstdint>

#include "board/geometry.h"
#include "board/occupancy.h"
#include "board/types.h"

namespace vigil {

// The slider directions are the first eight of Directions: +1, -1, +16,
// -16, +17, -17, +15, -15. An even index steps up the board, to higher bit
// indexes; an odd one steps down.
constexpr int SliderDirectionCount = 8;

namespace detail {
alignas(64) extern uint64_t RayTable[64][SliderDirectionCount];
}  // namespace detail

// The squares beyond the on-board square `from` along Directions[index].
inline uint64_t SquaresBeyond(Square from, int index) {
    assert(IsOnBoard(from) && index >= 0 && index < SliderDirectionCount);
    return detail::RayTable[BitIndexOf(from)][index];
}

// The nearest square to the ray's start among a non-empty set of squares
// on the ray along Directions[index].
inline Square NearestOnRay(uint64_t set, int index) {
    assert(set != 0);
    return (index & 1) == 0 ? FirstSquareOf(set) : SquareOfBitIndex(63 - std::countl_zero(set));
}

}  // namespace vigil
