#include "think_plan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

namespace vigil::uci {
namespace {

ThinkPlan Plan(const std::string& go, bool whiteToMove = true) {
    std::vector<std::string> errors;
    GoLimits limits = ParseGo(SplitWords(go), errors);
    EXPECT_TRUE(errors.empty()) << go;
    return PlanThink(limits, whiteToMove, 30);
}

TEST(UciClockBudget, MapsTheClockOntoTheHostKeptType) {
    const struct {
        int64_t timeLeft, increment, movesToGo, overhead;
        int64_t seconds, hardMs;
    } cases[] = {
        // 10 s + 0.1 s: (9970 + 32 x 100 + 2000) / 1000; a fifth plus the increment.
        {10000, 100, 0, 30, 15, 2094},
        // 1 s + 0.01 s bullet.
        {1000, 10, 0, 30, 3, 204},
        // A flagging clock still gets a deadline of 1 ms.
        {0, 0, 0, 30, 2, 1},
        {20, 0, 0, 30, 2, 1},
        // One move to go: half the clock at most.
        {5000, 0, 1, 0, 7, 2500},
        // 40 moves in 2 h: a fifth.
        {7200000, 0, 40, 0, 7202, 1440000},
        // Increment larger than the clock: never beyond four fifths of it.
        {1000, 1000, 0, 0, 35, 800},
        // Very long clocks are capped so that the engine's arithmetic holds.
        {100000000, 0, 0, 0, 40000, 20000000},
    };
    for (const auto& c : cases) {
        ClockBudget budget = BudgetForClock(c.timeLeft, c.increment, c.movesToGo, c.overhead);
        EXPECT_EQ(budget.engineSeconds, c.seconds) << c.timeLeft << "+" << c.increment;
        EXPECT_EQ(budget.hardLimitMs, c.hardMs) << c.timeLeft << "+" << c.increment;
        EXPECT_LE(budget.hardLimitMs, std::max<int64_t>(1, c.timeLeft - c.overhead));
    }
    EXPECT_EQ(BudgetForClock(60000, 0, 500, 0).movesToGo, 50);
}

// Absurd figures from a GUI give deadlines that a clock can still add to
// the current time (in nanoseconds, as steady_clock counts) without overflow.
TEST(UciThinkPlan, AbsurdTimesGiveDeadlinesAClockCanHold) {
    constexpr int64_t most = std::numeric_limits<int64_t>::max(), least = std::numeric_limits<int64_t>::min();
    const int64_t nanosecondsLeft = std::chrono::steady_clock::duration::max().count() -
                                    std::chrono::steady_clock::now().time_since_epoch().count();
    auto expectHoldable = [&](int64_t ms, const std::string& what) {
        EXPECT_GE(ms, 1) << what;
        EXPECT_LT(ms, nanosecondsLeft / 1000000) << what;
    };
    for (int64_t time : {most, least, int64_t{111111111111100}})
        for (int64_t increment : {int64_t{0}, most, least}) {
            const ClockBudget budget = BudgetForClock(time, increment, 0, 30);
            expectHoldable(budget.hardLimitMs, std::to_string(time) + "+" + std::to_string(increment));
            EXPECT_LE(budget.engineSeconds, 40000);
        }
    for (const std::string go : {"movetime 9223372036854775807", "wtime 111111111111100 btime 100",
                                 "wtime 9223372036854775807 winc 9223372036854775807", "movetime -5"}) {
        const ThinkPlan plan = Plan(go);
        ASSERT_TRUE(plan.hardLimitMs) << go;
        expectHoldable(*plan.hardLimitMs, go);
        if (plan.timerAtMs) expectHoldable(*plan.timerAtMs, go);
    }
}

TEST(UciThinkPlan, EachGoFormHasItsType) {
    ThinkPlan depth = Plan("depth 7");
    EXPECT_EQ(depth.controlType, control::FixedDepth);
    EXPECT_EQ(depth.params[0], 7);
    EXPECT_EQ(depth.mode, 0);
    EXPECT_FALSE(depth.hardLimitMs);
    EXPECT_EQ(Plan("depth 100").params[0], 60);
    EXPECT_EQ(Plan("depth 0").params[0], 1);

    ThinkPlan moveTime = Plan("movetime 2500");
    EXPECT_EQ(moveTime.controlType, control::ExactMoveTime);
    EXPECT_EQ(moveTime.params[0], 3);
    EXPECT_EQ(*moveTime.timerAtMs, 2500);
    EXPECT_EQ(*moveTime.hardLimitMs, 2500);

    ThinkPlan clock = Plan("wtime 10000 btime 5000 winc 100 binc 0 movestogo 10", false);
    EXPECT_EQ(clock.controlType, control::HostClock);
    EXPECT_EQ(clock.params[0], (4970 + 2000) / 1000);  // black's clock, no increment
    EXPECT_EQ(clock.params[1], 10);
    EXPECT_EQ(*clock.hardLimitMs, 4970 / 5);
    EXPECT_EQ(clock.mode, 0);

    ThinkPlan infinite = Plan("infinite");
    EXPECT_EQ(infinite.mode, 1);
    EXPECT_TRUE(infinite.hold);
    EXPECT_TRUE(Plan("").hold);

    ThinkPlan ponder = Plan("ponder wtime 10000 btime 10000");
    EXPECT_EQ(ponder.controlType, control::HostClock);
    EXPECT_EQ(ponder.mode, 1);
    EXPECT_TRUE(ponder.pondering);
    EXPECT_FALSE(ponder.hold);

    ThinkPlan nodes = Plan("nodes 5000");
    EXPECT_EQ(nodes.mode, 1);
    EXPECT_EQ(*nodes.nodeLimit, 5000u);
    EXPECT_FALSE(nodes.hold);

    ThinkPlan mate = Plan("mate 3");
    EXPECT_EQ(*mate.mateMoves, 3);
    EXPECT_EQ(*mate.depthCap, 12);
    EXPECT_FALSE(mate.hold);

    // Depth with a clock: fixed depth, and the clock's deadline still holds.
    ThinkPlan both = Plan("depth 9 wtime 1000 btime 1000");
    EXPECT_EQ(both.controlType, control::FixedDepth);
    EXPECT_EQ(*both.hardLimitMs, 194);
}

}  // namespace
}  // namespace vigil::uci
