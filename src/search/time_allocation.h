// The time allocation of a think: from the time control, the move number and
// the time already used, the target against which the think measures the
// share of time it has used, and the two limits for the host's move timer.
#pragma once

#include <cstdint>

namespace vigil {

struct Engine;


// Sets TargetTime, TimerLimit and ExtendedLimit from TimeControl, MoveNumber
// and `usedMs`, the accumulated time of the side to move's game clock.
// Every division truncates toward zero.
void AllocateTime(Engine& engine, int32_t usedMs);

}  // namespace vigil
