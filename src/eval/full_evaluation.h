// The full evaluation: rebuilds every table the incremental scoring uses from
// the whole position and returns the static score from white's view.
#pragma once

#include "eval/eval_state.h"

#include <cstdint>

namespace vigil {

// Reads the castling bits of `lineFlags` and sets or clears its bit 0x200
// (a king move needs a new full evaluation). Allocates nothing.
int32_t FullEvaluation(EvalContext& cx, int32_t& lineFlags);

}  // namespace vigil
