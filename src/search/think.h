// The think: time allocation, iterative deepening and the final report.
#pragma once

#include <cstdint>

#include "board/stopwatch.h"

namespace vigil {

// Lines finished in the current iteration, passed with every line report.
extern int32_t LinesDone;
// The current think's clock; line reports carry its elapsed milliseconds.
extern Stopwatch ThinkClock;
// The depth of the current iteration, in units.
extern int32_t IterationDepth;
// The score of the last completed iteration; -9999 before the first.
extern int32_t PreviousScore;

// Thinks on RootNode for `linesWanted` lines; `mode` not 0 means pondering.
// Returns what the host's timer callback returned for the final cancelling
// call, or 0 when there is none.
int Think(int linesWanted, int mode);

}  // namespace vigil
