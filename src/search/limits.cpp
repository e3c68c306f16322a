/*
 * Sets the idle starting state of a think's limits; Load and Store reach the atomics with relaxed
 * order, which publishes no other data.
 */
#include "search/limits.h"

#include "board/constants.h"

namespace vigil {

std::atomic<int32_t> StopRequested{0};
std::atomic<int32_t> MayStop{0};
std::atomic<int32_t> BudgetSpent{0};
std::atomic<int32_t> ThinkMode{ThinkModeValue::Idle};
std::atomic<int32_t> TimerLimit{0};
std::atomic<int32_t> ExtendedLimit{0};

int32_t ProbePieceLimit = 0;
int32_t QuickMoveThreshold = -MaxScore;
int32_t MoveNumber = 1;
TimeControlSettings TimeControl = {};

}  // namespace vigil
