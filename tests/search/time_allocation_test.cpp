#include "search/time_allocation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>

#include "search/search_state.h"
#include "support/test_context.h"

namespace vigil {
namespace {

struct AllocationCase {
    const char* name;
    TimeControlSettings control;
    int32_t moveNumber;
    int32_t usedMs;
    int32_t targetTime, timerLimit, extendedLimit;
};

// Expected figures worked out by hand from the allocation rules; every
// division truncates toward zero.
const AllocationCase Cases[] = {
    {"average 5 s per move", {1, 5, 0, 0, 0}, 1, 0, 5000, 40000, 40000},
    {"average 0 s per move: no timer", {1, 0, 0, 0, 0}, 1, 0, 50, 0, 0},
    {"exactly 5 s per move", {4, 5, 0, 0, 0}, 7, 123456, 3750, 5000, 5000},
    // b = 298000, t = 150000 / 31 = 4838 under the cap b / 20 = 14900.
    {"game in 300 s, move 1", {2, 300, 0, 0, 0}, 1, 0, 4838, 49666, 149000},
    // At move 30 the share (150000 / 2) is capped at b / 20.
    {"game in 300 s, move 30", {2, 300, 0, 0, 0}, 30, 0, 14900, 49666, 149000},
    // Beyond move 30 the target is b / 32: b = 98000.
    {"game in 300 s, move 40", {2, 300, 0, 0, 0}, 40, 200000, 3062, 16333, 49000},
    // After move 18 the share is at least b / 50: (30000 - 55000) / 7 < 3000 / 50.
    {"game in 60 s, move 25, short of time", {2, 60, 0, 0, 0}, 25, 55000, 60, 500, 1500},
    // b = -1000: the timer limit falls to the extended limit b / 2.
    {"game in 60 s, overdrawn", {2, 60, 0, 0, 0}, 10, 59000, 50, -500, -500},
    // inc 2000, b = 300000, t = 152000 / 31 = 4903; timer b / 6 + 4 inc.
    {"game in 300 s plus 2 s, move 1", {3, 300, 2, 0, 0}, 1, 0, 6903, 58000, 150000},
    // The timer limit 2166 + 20000 is capped by the extended limit 6500.
    {"game in 10 s plus 5 s", {3, 10, 5, 0, 0}, 1, 0, 5322, 6500, 6500},
    // The target 1129 + 30000 is capped by the timer limit 19000.
    {"game in 10 s plus 30 s", {3, 10, 30, 0, 0}, 1, 0, 19000, 19000, 19000},
    // 40 moves in 7200 s: at move 10, f = 31 and g = 6598000.
    {"40 in 7200 s, move 10", {5, 7200, 40, 3600, 20}, 10, 600000, 206187, 1404735, 3299000},
    // Then 20 moves per 3600 s: at move 41, f = 20 and g = 10800000 - used - 2000.
    {"40 in 7200 s then 20 in 3600 s, move 41", {5, 7200, 40, 3600, 20}, 41, 7000000, 180857, 835560, 1899000},
    // At move 60 one move is left in the first repeated period; the extended
    // limit is raised to the timer limit.
    {"40 in 7200 s then 20 in 3600 s, move 60", {5, 7200, 40, 3600, 20}, 60, 10000000, 399000, 478800, 478800},
    {"40 in 7200 s then the rest in 1800 s", {5, 7200, 40, 1800, 0}, 45, 8000000, 31187, 166333, 499000},
    {"the whole game in 600 s as type 5", {5, 600, 0, 0, 0}, 12, 100000, 15562, 83000, 249000},
    // The host's clock: the engine's own used time plays no part.
    {"host clock 120 s, 10 moves to go", {6, 120, 10, 0, 0}, 30, 99999, 10727, 28320, 59000},
    {"host clock 120 s, no control", {6, 120, 0, 0, 0}, 30, 0, 3687, 19666, 59000},
    {"host clock 120 s, negative moves to go", {6, 120, -3, 0, 0}, 30, 0, 3687, 19666, 59000},
    // g = -1000: -1000 / 6 truncates to -166 (not -167).
    {"host clock 1 s", {6, 1, 0, 0, 0}, 30, 0, 50, -166, -166},
    {"fixed depth", {0, 8, 0, 0, 0}, 1, 5000, 50, 0, 0},
    {"unknown type 7", {7, 300, 2, 0, 0}, 1, 0, 50, 0, 0},
    {"unknown type -1", {-1, 300, 2, 0, 0}, 1, 0, 50, 0, 0},
    // Absurd figures wrap around as 32-bit arithmetic does, without undefined
    // behaviour: 8000 x 3000000 wraps to -1769803776, so no timer is armed.
    {"absurd seconds per move", {1, 3000000, 0, 0, 0}, 1, 0, 50, -1769803776, -1769803776},
    // 1000 x INT_MAX wraps to -1000.
    {"absurd host clock", {6, INT_MAX, 0, 0, 0}, 1, 0, 50, -500, -500},
    // The one overflowing quotient, the most negative value by -1 (here the
    // periods begun, (p4 + n - p2 - 1) / p4), wraps too.
    {"absurd periods", {5, 1, INT_MIN + 1, 1, -1}, 3, 0, 50, -166, -166},
};

class AllocateTimeTest : public ::testing::TestWithParam<AllocationCase> {
protected:
};

TEST_P(AllocateTimeTest, GivesTheTargetAndBothLimits) {
    const AllocationCase& c = GetParam();
    cx.engine->TimeControl = c.control;
    cx.engine->MoveNumber = c.moveNumber;
    cx.engine->TargetTime = 12345;  // types without a rule of their own keep nothing of it
    Store(cx.engine->TimerLimit, 777);
    Store(cx.engine->ExtendedLimit, 888);
    AllocateTime(*cx.engine, c.usedMs);
    EXPECT_EQ(cx.engine->TargetTime, c.targetTime);
    EXPECT_EQ(Load(cx.engine->TimerLimit), c.timerLimit);
    EXPECT_EQ(Load(cx.engine->ExtendedLimit), c.extendedLimit);
}

INSTANTIATE_TEST_SUITE_P(EveryControlType, AllocateTimeTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<AllocationCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
}  // namespace vigil
