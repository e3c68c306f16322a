// The module engine's own context, which the operations drive and
// ResetEngineState resets: the context of the tests of the operations (the
// host's and the tools' tests). The layers' tests work on contexts of their
// own (test_context.h).
#pragma once

#include "host/interface_state.h"

namespace vigil {

// In an inline namespace of its own, apart from the tests' own `cx`
// (test_context.h).
inline namespace module_context {
inline GameContext& cx = DefaultEngine().context;
}  // namespace module_context

}  // namespace vigil
