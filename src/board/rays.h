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
extern int8_t RayLengthTable[64][SliderDirectionCount];
}  // namespace detail

// The squares beyond the on-board square `from` along Directions[index].
inline uint64_t SquaresBeyond(Square from, int index) {
    assert(IsOnBoard(from) && index >= 0 && index < SliderDirectionCount);
    return detail::RayTable[BitIndexOf(from)][index];
}

// The number of squares beyond the on-board square `from` along
// Directions[index], up to the edge of the board.
inline int RayLength(Square from, int index) {
    assert(IsOnBoard(from) && index >= 0 && index < SliderDirectionCount);
    return detail::RayLengthTable[BitIndexOf(from)][index];
}

// The nearest square to the ray's start among a set of squares on a ray
// that goes up the board (an even index of Directions), or down it (an odd
// one). For an empty set they give h8 and a1, which the caller tells apart
// from a piece there by the set being empty: the bit scans then never meet
// an empty set, which would cost a branch of its own.
inline Square NearestAboveOrH8(uint64_t set) { return FirstSquareOf(set | uint64_t{1} << 63); }
inline Square NearestBelowOrA1(uint64_t set) { return SquareOfBitIndex(63 - std::countl_zero(set | 1)); }

}  // namespace vigil
