#include "think_plan.h"

#include <algorithm>

namespace vigil::uci {

namespace {

// The engine keeps 2 s of any clock in reserve; the host's hard deadline
// already guards the clock, so the mapping hands those 2 s back.
constexpr int64_t EngineReserveMs = 2000;
// Moves assumed left in a game without moves-to-go, for the increment.
constexpr int64_t HorizonMoves = 32;
// Limits that keep the engine's time arithmetic (ms in 32-bit ints,
// multiplied by moves-to-go + 2) from overflowing.
constexpr int64_t MaxMovesToGo = 50;
constexpr int64_t MaxClockSeconds = 40000;
constexpr int64_t MaxMoveSeconds = 2000000;
constexpr int MaxDepthUnits = 60;
// The longest clock, increment or move time taken as given: some 31 years,
// far beyond any game, and far inside what a deadline's nanosecond
// arithmetic holds (a GUI's 10^14 ms overflowed it).
constexpr int64_t LongestLimitMs = 1'000'000'000'000;

}  // namespace

ClockBudget BudgetForClock(int64_t timeLeftMs, int64_t incrementMs, int64_t movesToGo, int64_t overheadMs) {
    const int64_t clock = std::clamp<int64_t>(timeLeftMs, 0, LongestLimitMs);
    const int64_t usable = std::max<int64_t>(0, clock - overheadMs);
    const int64_t increment = std::clamp<int64_t>(incrementMs, 0, LongestLimitMs);
    const int64_t f = std::clamp<int64_t>(movesToGo, 0, MaxMovesToGo);
    const int64_t horizon = f > 0 ? f : HorizonMoves;
    ClockBudget budget;
    budget.engineSeconds = std::min((usable + horizon * increment + EngineReserveMs) / 1000, MaxClockSeconds);
    budget.movesToGo = f;
    // At most a fifth of the clock plus the increment (a half, a third, a
    // quarter with one, two, three moves to go), and never more than four
    // fifths of what is left.
    const int64_t share = f > 0 ? std::min<int64_t>(f + 1, 5) : 5;
    budget.hardLimitMs = std::max<int64_t>(1, std::min(usable / share + increment, usable * 4 / 5));
    return budget;
}

ThinkPlan PlanThink(const GoLimits& limits, bool whiteToMove, int64_t overheadMs) {
    ThinkPlan plan;
    plan.pondering = limits.ponder;
    plan.hold = limits.infinite;
    if (limits.infinite) {
        plan.mode = 1;
        return plan;
    }
    // A GUI that sends only the other side's clock gets that clock used.
    const auto& ownTime = whiteToMove ? (limits.whiteTime ? limits.whiteTime : limits.blackTime)
                                      : (limits.blackTime ? limits.blackTime : limits.whiteTime);
    const auto& ownIncrement = whiteToMove ? limits.whiteIncrement : limits.blackIncrement;
    auto tighten = [&plan](int64_t ms) { plan.hardLimitMs = std::min(plan.hardLimitMs.value_or(ms), ms); };

    std::optional<ClockBudget> clock;
    if (ownTime) {
        clock = BudgetForClock(*ownTime, ownIncrement.value_or(0), limits.movesToGo.value_or(0), overheadMs);
        tighten(clock->hardLimitMs);
    }
    const int64_t moveTimeMs = std::clamp<int64_t>(limits.moveTime.value_or(1), 1, LongestLimitMs);
    if (limits.moveTime) tighten(moveTimeMs);
    if (limits.nodes) plan.nodeLimit = static_cast<uint64_t>(std::max<int64_t>(1, *limits.nodes));
    if (limits.mate) {
        const int moves = static_cast<int>(std::clamp<int64_t>(*limits.mate, 1, MaxDepthUnits / 4));
        plan.mateMoves = moves;
        plan.depthCap = 4 * moves;  // 2N-1 plies of at most two units each
    }

    if (limits.depth) {
        plan.controlType = control::FixedDepth;
        plan.params[0] = static_cast<int>(std::clamp<int64_t>(*limits.depth, 1, MaxDepthUnits));
    } else if (limits.moveTime) {
        plan.controlType = control::ExactMoveTime;
        plan.params[0] = static_cast<int>(std::min((moveTimeMs + 999) / 1000, MaxMoveSeconds));
        plan.timerAtMs = moveTimeMs;
    } else if (clock) {
        plan.controlType = control::HostClock;
        plan.params[0] = static_cast<int>(clock->engineSeconds);
        plan.params[1] = static_cast<int>(clock->movesToGo);
    } else {
        // Nodes or mate alone, or a bare go: a think that does not end by
        // time; the front end stops it at its own limit (or at stop).
        plan.mode = 1;
        if (!limits.nodes && !limits.mate) plan.hold = true;
    }
    if (limits.ponder) plan.mode = 1;
    return plan;
}

}  // namespace vigil::uci
