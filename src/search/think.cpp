#include "search/think.h"

namespace vigil {

int32_t LinesDone = 0;
Stopwatch ThinkClock;
int32_t IterationDepth = 0;
int32_t PreviousScore = -9999;

// UNFINISHED: the think itself (time allocation, search passes, iterative
// deepening, reports, timer) arrives with the search. Until then it searches
// nothing, reports nothing and returns 0.
int Think(int, int) { return 0; }

}  // namespace vigil
