// Occupancy sets: 64-bit sets of squares kept beside the board of pointers,
// so that the attack tests can ask "which pieces of this colour can reach
// this square" with a few masks instead of walking a piece list.
//
// Bit i stands for the square of rank i / 8 and file i % 8 (a1 = bit 0,
// h8 = bit 63). A piece is filed by its kind's code, which names its colour
// and its attack bit alike, so that a promoted pawn record counts as the
// piece it has become.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/types.h"

namespace vigil {

// The bit index of an on-board 0x88 square, and back.
constexpr int BitIndexOf(Square square) { return (square + (square & 7)) >> 1; }
constexpr Square SquareOfBitIndex(int index) { return index + (index & ~7); }

namespace detail {
// Per 0x88 index 0..127, the set of that square alone; empty for the
// squares off the board, NoSquare among them (the null move "moves" from
// NoSquare to NoSquare and changes nothing).
inline constexpr std::array<uint64_t, 128> SquareBitTable = [] {
    std::array<uint64_t, 128> table{};
    for (int s = 0; s < 128; ++s)
        if ((s & 0x88) == 0) table[s] = uint64_t{1} << BitIndexOf(s);
    return table;
}();
}  // namespace detail

inline uint64_t SquareBit(Square square) {
    assert(square >= 0 && square < 128);
    return detail::SquareBitTable[square];
}

// The lowest square of a non-empty set.
inline Square FirstSquareOf(uint64_t set) {
    assert(set != 0);
    return SquareOfBitIndex(std::countr_zero(set));
}

// The slots of the attack bits (PieceKind::attackBit, 1 << slot).
constexpr int AttackSlotCount = 8;
constexpr int KingSlot = 0, QueenSlot = 1, RookSlot = 2, BishopSlot = 3, KnightSlot = 4,
              WhitePawnSlot = 5, BlackPawnSlot = 6;

struct OccupancySets {
    // Every square that holds a piece.
    uint64_t all;
    // Per kind code (black king 0 .. white king 12), the squares of the
    // pieces of that kind; the empty kind's set stays empty.
    uint64_t byCode[13];
};

}  // namespace vigil
