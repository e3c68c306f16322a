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

std::string Describe(int64_t time, int64_t increment, int64_t movesToGo) {
    return std::to_string(time) + "+" + std::to_string(increment) + " mtg " + std::to_string(movesToGo);
}

TEST(UciClockBudget, MapsClocksOntoAimTimerAndDeadline) {
    const struct {
        int64_t timeLeft, increment, movesToGo, overhead;
        int64_t aim, timeUp, extension, hard;
        int64_t periodMoves = 0;
        int64_t moveNumber = 1;
    } cases[] = {
        // 10 s + 0.1 s at move 1: a 49th of 9970 ms plus nine tenths of the
        // increment; the TimeUps at 1.5 and 2 times that 49th, the deadline
        // a quarter later.
        {10000, 100, 0, 30, 203 + 90, 304 + 90, 406 + 90, 496 + 124},
        {60000, 600, 0, 30, 1223 + 540, 1834 + 540, 2446 + 540, 2986 + 746},
        {180000, 2000, 0, 30, 3672 + 1800, 5508 + 1800, 7344 + 1800, 9144 + 2286},
        // Later in the game the same clock is shared over fewer moves: 30 at
        // move 20, 20 from move 30 to move 33, then one fewer every two
        // moves (16 at move 40), and 8 from move 56 on, however long the game
        // lasts (as long as the increment covers Move Overhead). A move
        // number below 1 counts as move 1.
        {10000, 100, 0, 30, 332 + 90, 498 + 90, 664 + 90, 754 + 188, 0, 20},
        {10000, 100, 0, 30, 498 + 90, 747 + 90, 996 + 90, 1086 + 271, 0, 30},
        {10000, 100, 0, 30, 498 + 90, 747 + 90, 996 + 90, 1086 + 271, 0, 33},
        {10000, 100, 0, 30, 524 + 90, 786 + 90, 1048 + 90, 1138 + 284, 0, 34},
        {10000, 100, 0, 30, 623 + 90, 934 + 90, 1246 + 90, 1336 + 334, 0, 40},
        {10000, 100, 0, 30, 1246 + 90, 1869 + 90, 2492 + 90, 2582 + 645, 0, 56},
        {10000, 100, 0, 30, 1246 + 90, 1869 + 90, 2492 + 90, 2582 + 645, 0, 1'000'000'000},
        {10000, 100, 0, 30, 203 + 90, 304 + 90, 406 + 90, 496 + 124, 0, -7},
        // 40 moves in 60 s: the clock over 48 moves (a fifth of the period
        // more); its last move over 9; the TimeUps at 1.1 and 1.6 times that
        // share. 20 moves in 30 s: over 24 moves. A last move whose period is
        // not known: over 3, held by the caps. The move number plays no part.
        {60000, 0, 40, 30, 1249, 1373, 1998, 1998 + 499},
        {60000, 0, 40, 30, 1249, 1373, 1998, 1998 + 499, 40, 70},
        {5000, 0, 1, 0, 555, 610, 888, 888 + 222, 40},
        {30000, 0, 20, 30, 1248, 1372, 1996, 1996 + 499, 20},
        {5000, 0, 1, 0, 1000, 1250, 1500, 1500 + 375},
        // An increment larger than the clock: the caps of a fifth, a quarter,
        // three and four tenths of the clock.
        {1000, 1000, 0, 0, 200, 250, 300, 375},
        // A low clock: a few ms, and the deadline still inside the clock.
        {200, 0, 0, 30, 3, 4, 6, 31},
        // No increment, or one that Move Overhead eats: the clock over 40
        // moves at least, also late in the game.
        {60000, 0, 0, 30, 1499, 2248, 2998, 2998 + 749, 0, 40},
        {50000, 30, 0, 30, 1249 + 27, 1873 + 27, 2498 + 27, 2525 + 631, 0, 90},
        {200, 0, 0, 30, 4, 6, 8, 33, 0, 40},
        // A flagging clock: everything at once.
        {20, 0, 0, 30, 0, 1, 1, 1},
        {0, 50, 0, 0, 0, 1, 1, 1, 0, 60},
    };
    for (const auto& c : cases) {
        const std::string what = Describe(c.timeLeft, c.increment, c.movesToGo) + " move " + std::to_string(c.moveNumber);
        const ClockBudget budget =
            BudgetForClock(c.timeLeft, c.increment, c.movesToGo, c.overhead, c.periodMoves, c.moveNumber);
        EXPECT_EQ(budget.aimMs, c.aim) << what;
        EXPECT_EQ(budget.timeUpMs, c.timeUp) << what;
        EXPECT_EQ(budget.extensionMs, c.extension) << what;
        EXPECT_EQ(budget.hardLimitMs, c.hard) << what;
        // The engine aims at 65 % of the aim (1.4 times it with moves to
        // go), to within its resolution.
        const int64_t wanted = std::max<int64_t>(50, c.aim * (c.movesToGo > 0 ? 140 : 65) / 100);
        EXPECT_NEAR(EngineTargetMs(budget.engine), wanted, 1 + wanted / 200) << what;
    }
}

// The engine's target is (1000 s - 2000) / (m + 1) ms for the figures sent.
// Every target from 50 ms to hours is reached within a ms or two (0.5 %
// for long ones), with moves to go at least 2 (so that the engine keeps an
// extension to grant) and figures that its 32-bit arithmetic holds.
TEST(UciClockBudget, EngineFiguresReachTheTargetClosely) {
    for (int64_t target = 1; target < 20'000'000; target += 1 + target / 7) {
        const EngineClock figures = EngineClockForTarget(target);
        const int64_t reached = EngineTargetMs(figures);
        const int64_t wanted = std::clamp<int64_t>(target, 50, (40000 * 1000 - 2000) / 3);
        EXPECT_NEAR(reached, wanted, std::max<int64_t>(2, wanted / 200)) << target;
        EXPECT_GE(figures.movesToGo, 2) << target;
        EXPECT_LE(figures.movesToGo, 50) << target;
        EXPECT_GE(figures.seconds, 3) << target;
        EXPECT_LE(int64_t{figures.seconds} * 1000 * (figures.movesToGo + 2), std::numeric_limits<int32_t>::max())
            << target;
    }
    // The reserve of 2 s and the division by moves + 1, as the engine computes them.
    EXPECT_EQ(EngineTargetMs({5, 2}), 1000);
    EXPECT_EQ(EngineTargetMs({3, 50}), 50);
}

// As the clock falls every figure falls with it, never below 1 ms, and the
// hard deadline stays inside the clock less Move Overhead.
TEST(UciClockBudget, FiguresFallWithTheClockAndStayInsideIt) {
    for (int64_t moveNumber : {1, 25, 60})
        for (int64_t increment : {0, 10, 100, 2000})
            for (int64_t movesToGo : {0, 1, 2, 10, 40}) {
                ClockBudget previous = BudgetForClock(600000, increment, movesToGo, 30, 0, moveNumber);
                for (int64_t time = 600000; time >= 0; time -= 1 + time / 97) {
                    const std::string what =
                        Describe(time, increment, movesToGo) + " move " + std::to_string(moveNumber);
                    const ClockBudget budget = BudgetForClock(time, increment, movesToGo, 30, 0, moveNumber);
                    EXPECT_LE(budget.aimMs, previous.aimMs) << what;
                    EXPECT_LE(budget.timeUpMs, previous.timeUpMs) << what;
                    EXPECT_LE(budget.extensionMs, previous.extensionMs) << what;
                    EXPECT_LE(budget.hardLimitMs, previous.hardLimitMs) << what;
                    EXPECT_GE(budget.timeUpMs, 1) << what;
                    EXPECT_LE(budget.timeUpMs, budget.extensionMs) << what;
                    EXPECT_LE(budget.extensionMs, budget.hardLimitMs) << what;
                    EXPECT_LE(budget.hardLimitMs, std::max<int64_t>(1, time - 30)) << what;
                    previous = budget;
                }
            }
}

// Without moves to go the same clock buys more time a move as the game goes
// on, up to move 56, and no more after it; within the caps throughout.
TEST(UciClockBudget, SuddenDeathSpendsMoreOfTheClockLater) {
    for (auto [clock, increment] : {std::pair<int64_t, int64_t>{10000, 100}, {3000, 0}, {60000, 600}, {500, 2000}}) {
        ClockBudget previous = BudgetForClock(clock, increment, 0, 30, 0, 1);
        for (int64_t move = 2; move <= 100; ++move) {
            const ClockBudget budget = BudgetForClock(clock, increment, 0, 30, 0, move);
            const std::string what = Describe(clock, increment, 0) + " move " + std::to_string(move);
            EXPECT_GE(budget.aimMs, previous.aimMs) << what;
            EXPECT_GE(budget.timeUpMs, previous.timeUpMs) << what;
            EXPECT_GE(budget.extensionMs, previous.extensionMs) << what;
            EXPECT_GE(budget.hardLimitMs, previous.hardLimitMs) << what;
            if (move > 56) {
                EXPECT_EQ(budget.hardLimitMs, previous.hardLimitMs) << what;
            }
            EXPECT_LE(budget.hardLimitMs, (clock - 30) * 2 / 5) << what;
            previous = budget;
        }
    }
    // At 10 s + 0.1 s a move at move 40 takes twice (and more) the time of
    // one at move 1 on the same clock.
    EXPECT_GE(BudgetForClock(5000, 100, 0, 30, 0, 40).aimMs, 2 * BudgetForClock(5000, 100, 0, 30, 0, 1).aimMs - 90);
}

// Games played on the mapping's own figures from move `firstMove` on, each
// move costing its aim (or, for the worst case, its extension) plus a few
// ms of latency.
double ClockAfter(int64_t base, int64_t increment, int64_t period, int moves, bool atExtension, int firstMove = 1) {
    int64_t clock = base;
    for (int move = 0; move < moves; ++move) {
        const int64_t movesToGo = period > 0 ? period - move % period : 0;
        const ClockBudget budget = BudgetForClock(clock, increment, movesToGo, 30, period, firstMove + move);
        clock += increment - (atExtension ? budget.extensionMs : budget.aimMs) - 5;
        if (clock <= 0) return -1;
        if (period > 0 && (move + 1) % period == 0 && move + 1 < moves) clock += base;  // the next period
    }
    return static_cast<double>(clock) / static_cast<double>(base);
}

TEST(UciClockBudget, GamesKeepTheirClocks) {
    // Sudden death with increment, from the sixth move as after a book
    // opening, every move taking its full aim (real games spend less: many
    // moves end early by themselves): 15 to 30 % of the base left after 40
    // moves, at most a tenth after 80; a clock above a fifth of the base is
    // never spent on the increment alone.
    for (auto [base, increment] : {std::pair<int64_t, int64_t>{10000, 100}, {60000, 600}, {180000, 2000}}) {
        const std::string what = std::to_string(base) + "+" + std::to_string(increment);
        EXPECT_GE(ClockAfter(base, increment, 0, 40, false, 6), 0.15) << what;
        EXPECT_LE(ClockAfter(base, increment, 0, 40, false, 6), 0.30) << what;
        EXPECT_GT(ClockAfter(base, increment, 0, 80, false, 6), 0.0) << what;
        EXPECT_LE(ClockAfter(base, increment, 0, 80, false, 6), 0.10) << what;
        for (int64_t clock = base; clock > base / 5; clock -= base / 50)
            for (int64_t move : {1, 30, 90})
                EXPECT_GE(BudgetForClock(clock, increment, 0, 30, 0, move).aimMs, increment * 9 / 10 + clock / 52)
                    << clock;
    }
    // Without increment: still some of the clock after 150 moves.
    EXPECT_GT(ClockAfter(60000, 0, 0, 150, false), 0.01);
    EXPECT_GT(ClockAfter(10000, 0, 0, 150, false), 0.005);
    // Repeating controls of 40 moves in 60 s, 20 in 30 s and 60 in 90 s: a
    // sixth of the period left at the first control, and with that surplus
    // carried in still less than a quarter at the second.
    for (int64_t period : {40, 20, 60}) {
        EXPECT_NEAR(ClockAfter(1500 * period, 0, period, period, false), 0.16, 0.02) << period;
        EXPECT_LT(ClockAfter(1500 * period, 0, period, 2 * period, false), 0.25) << period;
    }
    // Every move to its extension still never flags, in any of them.
    EXPECT_GT(ClockAfter(10000, 100, 0, 300, true), 0);
    EXPECT_GT(ClockAfter(60000, 0, 0, 100, true), 0);
    EXPECT_GT(ClockAfter(60000, 0, 40, 120, true), 0);
    EXPECT_GT(ClockAfter(1000, 10, 0, 200, true), 0);
    EXPECT_GT(ClockAfter(10000, 100, 0, 300, true, 40), 0);
}

// A period's length is the moves to go at its first go; rising moves to go
// start the next period (a new game starts a new tracker).
TEST(UciClockBudget, PeriodTrackerFollowsTheMovesToGo) {
    PeriodTracker tracker;
    const struct {
        std::optional<int64_t> movesToGo;
        int64_t period;
    } steps[] = {
        {15, 15}, {14, 15}, {1, 15},   // joined a game in the middle of a period
        {40, 40}, {39, 40}, {39, 40},  // the next period; a go repeated
        {std::nullopt, 40}, {30, 30},  // a go without them, then moves to go again
    };
    for (const auto& step : steps) EXPECT_EQ(tracker.Observe(step.movesToGo), step.period);
}

// The move number the sudden-death horizon counts from: White's move n and
// Black's reply share it, from a position with either side to move.
TEST(UciClockBudget, FullMoveNumberFollowsThePlayedMoves) {
    const struct {
        int64_t base, played;
        bool whiteToMove;
        int64_t moveNumber;
    } cases[] = {
        {1, 0, true, 1},   {1, 1, false, 1}, {1, 2, true, 2},  {6, 0, true, 6},
        {39, 0, false, 39}, {39, 1, true, 40}, {39, 2, false, 40}, {39, 3, true, 41},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FullMoveNumber(c.base, c.played, c.whiteToMove), c.moveNumber)
            << c.base << " + " << c.played << (c.whiteToMove ? " white" : " black");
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
        for (int64_t increment : {int64_t{0}, most, least})
            for (int64_t movesToGo : {int64_t{0}, most, least}) {
                const ClockBudget budget = BudgetForClock(time, increment, movesToGo, 30);
                const std::string what = Describe(time, increment, movesToGo);
                expectHoldable(budget.hardLimitMs, what);
                expectHoldable(budget.extensionMs, what);
                EXPECT_LE(budget.engine.seconds, 40000) << what;
            }
    for (const std::string go : {"movetime 9223372036854775807", "wtime 111111111111100 btime 100",
                                 "wtime 9223372036854775807 winc 9223372036854775807", "movetime -5"}) {
        const ThinkPlan plan = Plan(go);
        ASSERT_TRUE(plan.hardLimitMs) << go;
        expectHoldable(*plan.hardLimitMs, go);
        ASSERT_TRUE(plan.timeUpMs) << go;
        expectHoldable(*plan.timeUpMs, go);
        expectHoldable(*plan.extensionMs, go);
    }
}

TEST(UciThinkPlan, EachGoFormHasItsType) {
    // depth: plies; alone, fixed-depth searches from one ply (two units) up
    // to the depth's units, run by the front end; no timer.
    ThinkPlan depth = Plan("depth 7");
    EXPECT_EQ(depth.controlType, TimeControlType::FixedDepth);
    EXPECT_EQ(depth.params[0], 2);
    EXPECT_TRUE(depth.deepenByPly);
    EXPECT_EQ(*depth.depthUnits, 14);
    EXPECT_EQ(depth.mode, 0);
    EXPECT_FALSE(depth.hold);
    EXPECT_FALSE(depth.hardLimitMs);
    EXPECT_FALSE(depth.timeUpMs);
    EXPECT_EQ(*Plan("depth 100").depthUnits, 60);
    EXPECT_EQ(*Plan("depth 0").depthUnits, 2);

    // movetime: whole seconds for the engine, the ms kept by the front end's
    // TimeUp, counted from the clock's start; the deadline just after it.
    ThinkPlan moveTime = Plan("movetime 2500");
    EXPECT_EQ(moveTime.controlType, control::ExactMoveTime);
    EXPECT_EQ(moveTime.params[0], 3);
    EXPECT_EQ(*moveTime.timeUpMs, 2500);
    EXPECT_EQ(*moveTime.extensionMs, 2500);
    EXPECT_EQ(moveTime.timerOrigin, TimerOrigin::ClockStart);
    EXPECT_EQ(*moveTime.hardLimitMs, 2520);
    EXPECT_EQ(Plan("movetime 40").params[0], 1);

    // A clock: the host-kept type with the figures of the budget, timers
    // counted from the `go` as the engine's stopwatch is.
    ThinkPlan clock = Plan("wtime 10000 btime 5000 winc 100 binc 0 movestogo 10", false);
    const ClockBudget black = BudgetForClock(5000, 0, 10, 30);
    EXPECT_EQ(clock.controlType, control::HostClock);
    EXPECT_EQ(clock.params[0], black.engine.seconds);
    EXPECT_EQ(clock.params[1], black.engine.movesToGo);
    EXPECT_EQ(*clock.timeUpMs, black.timeUpMs);
    EXPECT_EQ(*clock.extensionMs, black.extensionMs);
    EXPECT_EQ(*clock.hardLimitMs, black.hardLimitMs);
    EXPECT_EQ(clock.timerOrigin, TimerOrigin::ThinkStart);
    EXPECT_EQ(clock.mode, 0);
    // Only the other side's clock given: that one is used.
    EXPECT_EQ(*Plan("wtime 8000", false).timeUpMs, BudgetForClock(8000, 0, 0, 30).timeUpMs);

    ThinkPlan infinite = Plan("infinite");
    EXPECT_EQ(infinite.mode, 1);
    EXPECT_TRUE(infinite.hold);
    EXPECT_TRUE(Plan("").hold);

    ThinkPlan ponder = Plan("ponder wtime 10000 btime 10000");
    EXPECT_EQ(ponder.controlType, control::HostClock);
    EXPECT_EQ(ponder.mode, 1);
    EXPECT_TRUE(ponder.pondering);
    EXPECT_FALSE(ponder.hold);
    EXPECT_EQ(ponder.timerOrigin, TimerOrigin::ThinkStart);

    ThinkPlan nodes = Plan("nodes 5000");
    EXPECT_EQ(nodes.mode, 1);
    EXPECT_EQ(*nodes.nodeLimit, 5000u);
    EXPECT_FALSE(nodes.hold);

    ThinkPlan mate = Plan("mate 3");
    EXPECT_EQ(*mate.mateMoves, 3);
    EXPECT_EQ(*mate.depthCap, 12);
    EXPECT_FALSE(mate.hold);

    // Depth with a clock or a move time: the clock's or the move time's think,
    // stopped at the depth if that comes first.
    ThinkPlan both = Plan("depth 9 wtime 1000 btime 1000");
    EXPECT_EQ(both.controlType, control::HostClock);
    EXPECT_FALSE(both.deepenByPly);
    EXPECT_EQ(both.mode, 0);
    EXPECT_EQ(*both.depthUnits, 18);
    EXPECT_EQ(*both.timeUpMs, BudgetForClock(1000, 0, 0, 30).timeUpMs);
    EXPECT_EQ(*both.hardLimitMs, BudgetForClock(1000, 0, 0, 30).hardLimitMs);
    const ThinkPlan depthAndMoveTime = Plan("depth 9 movetime 300");
    EXPECT_EQ(depthAndMoveTime.controlType, control::ExactMoveTime);
    EXPECT_EQ(*depthAndMoveTime.timeUpMs, 300);
    EXPECT_EQ(*depthAndMoveTime.hardLimitMs, 320);
    // A move time and a clock: the nearer times.
    const ThinkPlan shortClock = Plan("movetime 60000 wtime 1000");
    EXPECT_EQ(*shortClock.timeUpMs, BudgetForClock(1000, 0, 0, 30).timeUpMs);
    EXPECT_EQ(*shortClock.extensionMs, BudgetForClock(1000, 0, 0, 30).extensionMs);
    EXPECT_EQ(*shortClock.hardLimitMs, BudgetForClock(1000, 0, 0, 30).hardLimitMs);
}

}  // namespace
}  // namespace vigil::uci
