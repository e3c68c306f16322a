// The host's engine options, as the think and the game set-up read them.
// The contempt, the host's option 4, is the evaluation's alone
// (EvalState::Contempt): no other layer reads it.
#pragma once

#include <cstdint>

namespace vigil {

// The host's seven options but the contempt, in the host's order.
struct EngineOptions {
    int32_t noTacticalReduction;
    int32_t randomOpening;
    int32_t noWinRule;
    int32_t reserved;
    int32_t rootFloor;
    int32_t clearHashEachThink;
};

extern const EngineOptions DefaultOptions;

}  // namespace vigil
