// Constant board geometry: direction steps and the tables indexed by the
// difference of two squares.
#pragma once

#include <cstdint>

#include "board/occupancy.h"
#include "board/types.h"

namespace vigil {

// Rook steps (0-3), bishop steps (4-7), knight jumps (8-15); always in +/- pairs.
extern const int32_t Directions[16];

namespace detail {
extern int8_t RayStepTable[239];
extern int8_t AttackBitsTable[239];
extern int8_t KingDistanceTable[239];
alignas(64) extern uint64_t ReachTable[64][AttackSlotCount];
extern uint64_t BetweenTable[120];
}  // namespace detail

constexpr int MaxSquareDifference = 119;

inline int RayStep(int d) {
    assert(d >= -MaxSquareDifference && d <= MaxSquareDifference);
    return detail::RayStepTable[d + MaxSquareDifference];
}
inline int AttackBits(int d) {
    assert(d >= -MaxSquareDifference && d <= MaxSquareDifference);
    return detail::AttackBitsTable[d + MaxSquareDifference] & 0xFF;
}
inline int KingDistance(int d) {
    assert(d >= -MaxSquareDifference && d <= MaxSquareDifference);
    return detail::KingDistanceTable[d + MaxSquareDifference];
}

// Per attack slot, the squares from which a piece with that attack bit
// attacks the on-board square `target` on an empty board: AttackBits read as
// sets. The eight sets of one target share a cache line.
inline const uint64_t* ReachingSquares(Square target) {
    assert(IsOnBoard(target));
    return detail::ReachTable[BitIndexOf(target)];
}

// The squares strictly between two on-board squares of one rank, file or
// diagonal (none for neighbours, nor for a knight's jump). The squares
// between the lower square and one a difference d above it are the same
// pattern of bits wherever the pair stands, shifted by the lower square's
// bit index.
inline uint64_t SquaresBetween(Square a, Square b) {
    assert(IsOnBoard(a) && IsOnBoard(b) && a != b && RayStep(b - a) != 0);
    const Square low = a < b ? a : b;
    const int d = a < b ? b - a : a - b;
    return detail::BetweenTable[d] << BitIndexOf(low);
}

}  // namespace vigil
