// The evaluation entry: a full evaluation of a node's position, turned into
// the node's static score from the side to move's view.
#pragma once

#include "board/search_node.h"
#include "eval/eval_state.h"

namespace vigil {

// Precondition: the board holds the node's position. Sets the node's
// staticScore and rebuilds every evaluation table for this position.
void Evaluate(EvalContext& cx, SearchNode& node);

}  // namespace vigil
