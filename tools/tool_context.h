// The context that vigil-tool's commands read and set up: the module
// engine's own, which the operations drive.
#pragma once

#include "host/interface_state.h"

namespace vigil {

inline GameContext& cx = DefaultEngine().context;

}  // namespace vigil
