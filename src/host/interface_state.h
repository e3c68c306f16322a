// State shared between the host's operations and the think.
#pragma once

#include <atomic>
#include <cstdint>

namespace vigil {

// The seven engine options, in the host's order.
struct EngineOptions {
    int32_t noTacticalReduction;
    int32_t randomOpening;
    int32_t noWinRule;
    int32_t reserved;
    int32_t contempt;
    int32_t rootFloor;
    int32_t clearHashEachThink;
};
static_assert(sizeof(EngineOptions) == 7 * sizeof(int32_t));

extern const EngineOptions DefaultOptions;
extern EngineOptions CurrentOptions;

// Written by host calls that may arrive from another thread while a think
// runs; relaxed atomics give the same behaviour without a data race.
extern std::atomic<int32_t> StopRequested;
extern std::atomic<int32_t> MayStop;
extern std::atomic<int32_t> BudgetSpent;
extern std::atomic<int32_t> ThinkMode;
extern std::atomic<int32_t> PendingExtension;
// The normal and the extended limit of the current move in ms (0: no timer);
// set by the think's time allocation, read by PonderHit.
extern std::atomic<int32_t> TimerLimit;
extern std::atomic<int32_t> ExtendedLimit;

extern int32_t EngineColour;
extern uint32_t NodeCount;
extern int32_t ProbePieceLimit;
extern int32_t QuickMoveThreshold;
extern int32_t MoveNumber;
// A position has been set up successfully; Go searches nothing before that.
extern bool PositionReady;

struct TimeControlSettings {
    int32_t controlType;
    int32_t param1, param2, param3, param4;
};
extern TimeControlSettings TimeControl;

inline int32_t Load(const std::atomic<int32_t>& value) { return value.load(std::memory_order_relaxed); }
inline void Store(std::atomic<int32_t>& value, int32_t v) { value.store(v, std::memory_order_relaxed); }

}  // namespace vigil
