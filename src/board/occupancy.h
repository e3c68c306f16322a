// Occupancy sets: 64-bit sets of squares kept beside the board of pointers,
// so that the attack tests can ask "which pieces of this colour can reach
// this square" with a few masks instead of walking a piece list.
//
// Bit i stands for the square of rank i / 8 and file i % 8 (a1 = bit 0,
// h8 = bit 63). A piece is filed by its record's colour and by its attack
// bit (PieceKind::attackBit), so that a promoted pawn record counts as the
// piece it has become.
#pragma once

#include <bit>
#include <cstdint>

#include "board/types.h"

namespace vigil {

// The bit index of an on-board 0x88 square. NoSquare (12) maps to bit 8:
// the null move "moves" from NoSquare to NoSquare, and the two toggles of
// one bit cancel.
constexpr int BitIndexOf(Square square) { return (square + (square & 7)) >> 1; }
constexpr uint64_t SquareBit(Square square) { return uint64_t{1} << BitIndexOf(square); }
constexpr Square SquareOfBitIndex(int index) { return index + (index & ~7); }

// The lowest square of a non-empty set.
inline Square FirstSquareOf(uint64_t set) {
    assert(set != 0);
    return SquareOfBitIndex(std::countr_zero(set));
}

// The slot of an attack bit: 0 king, 1 queen, 2 rook, 3 bishop, 4 knight,
// 5 white pawn, 6 black pawn; 7 for no bit (the empty record).
constexpr int AttackSlotCount = 8;
constexpr int KingSlot = 0, QueenSlot = 1, RookSlot = 2, BishopSlot = 3, KnightSlot = 4,
              WhitePawnSlot = 5, BlackPawnSlot = 6;
inline int AttackSlotOf(int attackBit) { return std::countr_zero(static_cast<uint32_t>(attackBit) | 0x80u); }

// 0 for white, 1 for black (and 0 for the empty record's colour 0).
constexpr int ColourIndexOf(int colour) { return (1 - colour) >> 1; }

struct OccupancySets {
    // Every square that holds a piece.
    uint64_t all;
    // Per colour index and attack slot, the squares of those pieces.
    uint64_t pieces[2][AttackSlotCount];
};

}  // namespace vigil
