#include "host/interface_state.h"

namespace vigil {

const EngineOptions DefaultOptions = {0, 0, 1, 0, 0, -9999, 0};
EngineOptions CurrentOptions = DefaultOptions;

std::atomic<int32_t> StopRequested{0};
std::atomic<int32_t> MayStop{0};
std::atomic<int32_t> BudgetSpent{0};
std::atomic<int32_t> ThinkMode{0};
std::atomic<int32_t> PendingExtension{0};

std::atomic<int32_t> TimerLimit{0};
std::atomic<int32_t> ExtendedLimit{0};
int32_t EngineColour = 1;
uint32_t NodeCount = 0;
int32_t ProbePieceLimit = 0;
int32_t QuickMoveThreshold = -9999;
int32_t MoveNumber = 1;
bool PositionReady = false;
TimeControlSettings TimeControl = {};

}  // namespace vigil
