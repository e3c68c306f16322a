// The context that the unit tests work on: the module engine's own, which
// the operations drive and ResetEngineState resets. Tests that need a
// position of their own beside it build another context (see the context
// tests of the search).
#pragma once

#include "host/interface_state.h"

namespace vigil {

inline GameContext& cx = DefaultEngine().context;

}  // namespace vigil
