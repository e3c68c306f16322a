// The game positions since the last capture or pawn move, planted in the
// transposition table as draws before every think.
#pragma once

#include <cstdint>

#include "board/hash_key.h"

namespace vigil {

struct Engine;

constexpr int RepetitionCapacity = 101;

struct RepetitionHistory {
    HashKey keys[RepetitionCapacity];
    int32_t count;
};

// count := index + 1 and entry[index] := key. Indices past the list's room
// (a game beyond 100 reversible plies) are not stored: the list keeps its
// first 101 positions and its count stays at 101.
void PushRepetition(Engine& engine, HashKey key, int index);

}  // namespace vigil
