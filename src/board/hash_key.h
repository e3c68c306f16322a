// The key of a position: a 32-bit key whose bit 31 is set when black is to
// move, and a 16-bit check that the transposition table compares as well.
#pragma once

#include <cstdint>

namespace vigil {

struct HashKey {
    uint32_t key;
    uint16_t check;
    bool operator==(const HashKey&) const = default;
};

// Set in the key when black is to move; a move or a null move flips it.
constexpr uint32_t SideToMoveKeyBit = 0x80000000u;

}  // namespace vigil
