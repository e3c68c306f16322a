// Constant board geometry: direction steps and the tables indexed by the
// difference of two squares.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace vigil {

// Rook steps (0-3), bishop steps (4-7), knight jumps (8-15); always in +/- pairs.
extern const int32_t Directions[16];

namespace detail {
extern int8_t RayStepTable[239];
extern int8_t AttackBitsTable[239];
extern int8_t KingDistanceTable[239];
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

}  // namespace vigil
