// The session's commands that show or count the current position on the
// front end's own board code, as UCI programs commonly offer them: `d` (the
// board, its FEN and key), `eval` (the evaluation and its main terms) and
// `go perft N` (the move paths, per root move). Each returns its lines.
#pragma once

#include <string>
#include <vector>

#include "rules.h"

namespace vigil::uci {

std::vector<std::string> PositionDiagram(const GamePosition& position);

// The deepest `go perft` taken.
inline constexpr int MaxPerftDepth = 12;
std::vector<std::string> PerftLines(const GamePosition& position, int depth);

std::vector<std::string> EvaluationLines(const GamePosition& position);

}  // namespace vigil::uci
