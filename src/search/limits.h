// What bounds a think, and the flags through which the host stops it: the
// time control and the move number, the limits that the time allocation
// sets, the stop protocol's flags, and the think mode.
#pragma once

#include <atomic>
#include <cstdint>

namespace vigil {

// Written by host calls that may arrive from another thread while a think
// runs; relaxed atomics give the same behaviour without a data race.
extern std::atomic<int32_t> StopRequested;
extern std::atomic<int32_t> MayStop;
extern std::atomic<int32_t> BudgetSpent;
// A ThinkModeValue: idle, on the engine's own time, or pondering.
extern std::atomic<int32_t> ThinkMode;
// The normal and the extended limit of the current move in ms (0: no timer);
// set by the think's time allocation, read by PonderHit.
extern std::atomic<int32_t> TimerLimit;
extern std::atomic<int32_t> ExtendedLimit;

// Endgame database probes only with at most this many pieces on the board.
extern int32_t ProbePieceLimit;
// A verified quick move is played once its score is above this.
extern int32_t QuickMoveThreshold;
extern int32_t MoveNumber;

// The host's time control: a TimeControlType and its parameters.
struct TimeControlSettings {
    int32_t controlType;
    int32_t param1, param2, param3, param4;
};
extern TimeControlSettings TimeControl;

inline int32_t Load(const std::atomic<int32_t>& value) { return value.load(std::memory_order_relaxed); }
inline void Store(std::atomic<int32_t>& value, int32_t v) { value.store(v, std::memory_order_relaxed); }

}  // namespace vigil
