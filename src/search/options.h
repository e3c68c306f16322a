// The host's engine options, as the think and the game set-up read them.
// The evaluation keeps its own copy of the contempt (eval_state.h).
#pragma once

#include <cstdint>

namespace vigil {

// The seven engine options, in the host's order.
struct EngineOptions {
    int32_t noTacticalReduction;
    int32_t randomOpening;
    int32_t noWinRule;
    int32_t reserved;
    int32_t contempt;
    int32_t rootFloor;
    int32_t clearHashEachThink;
};
static_assert(sizeof(EngineOptions) == 7 * sizeof(int32_t));

extern const EngineOptions DefaultOptions;

}  // namespace vigil
