// Every table and value that a full evaluation builds, as text: the
// piece-square tables and piece scores of the board model, the incremental
// terms and outputs that every move reads, the per-colour pawn tables and
// square flags, and the evaluation's own state. Two contexts that evaluate
// alike give the same text.
#pragma once

#include <string>

#include "eval/eval_state.h"

namespace vigil {

std::string EvaluationTablesText(const EvalContext& cx);

}  // namespace vigil
