#include "search/time_allocation.h"

#include <cstdint>
#include <limits>

#include "board/constants.h"
#include "search/limits.h"
#include "search/search_state.h"

namespace vigil {

namespace {

// 32-bit arithmetic that wraps around instead of overflowing, so that a host
// passing absurd time-control figures gets odd limits, never undefined
// behaviour. For every sensible figure these are the plain operations.
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
// Truncating division; a zero divisor gives 0 and the one overflowing
// quotient (the most negative value by -1) wraps to itself.
int32_t Div(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return Sub(0, a);
    return a / b;
}
int32_t Mod(int32_t a, int32_t b) {
    if (b == 0 || b == -1) return 0;
    return a % b;
}

// The time left (ms) and the moves left until more time comes (0: none).
struct TimeLeft {
    int32_t ms;
    int32_t moves;
};

// Moves in time, then repeating periods of p4 moves in p3 seconds.
TimeLeft PeriodTimeLeft(const TimeControlSettings& control, int32_t n, int32_t used) {
    const int32_t p1 = control.param1, p2 = control.param2, p3 = control.param3, p4 = control.param4;
    if (p2 == 0) return {Sub(Mul(1000, p1), used), 0};
    if (n <= p2) return {Sub(Mul(1000, p1), used), Add(Sub(p2, n), 1)};
    if (p4 == 0) return {Sub(Mul(1000, Add(p1, p3)), used), 0};
    const int32_t periodsStarted = Div(Sub(Sub(Add(p4, n), p2), 1), p4);
    return {Sub(Mul(1000, Add(p1, Mul(periodsStarted, p3))), used),
            Sub(p4, Mod(Sub(Sub(n, p2), 1), p4))};
}

// Whole game in a fixed time (type 2), or with an increment (type 3).
void AllocateWholeGame(Engine& engine, const TimeControlSettings& control, int32_t n, int32_t used) {
    const int32_t p1 = control.param1;
    const int32_t increment = control.controlType == TimeControlType::WholeGameIncrement ? Mul(1000, control.param2) : 0;
    const int32_t budget = Sub(Sub(Add(Mul(1000, p1), Mul(n, increment)), used), 2000);
    int32_t target;
    if (n > 30) {
        target = Div(budget, 32);
    } else {
        target = Div(Sub(Add(Mul(500, p1), Mul(n, increment)), used), Sub(32, n));
        if (n > 18 && target < Div(budget, 50)) target = Div(budget, 50);
        if (target > Div(budget, 20)) target = Div(budget, 20);
    }
    engine.TargetTime = Add(target, increment);
    int32_t timerLimit = Div(budget, 6);
    if (increment > 0) timerLimit = Add(timerLimit, Mul(4, increment));
    const int32_t extendedLimit = Div(budget, 2);
    if (extendedLimit < timerLimit) timerLimit = extendedLimit;
    Store(engine.TimerLimit, timerLimit);
    Store(engine.ExtendedLimit, extendedLimit);
}

// Moves in time with periods (type 5), or the host's own clock (type 6).
void AllocateTimeLeft(Engine& engine, TimeLeft left) {
    const int32_t g = Sub(left.ms, 2000), f = left.moves;
    int32_t timerLimit;
    if (f > 0) {
        engine.TargetTime = Div(g, Add(f, 1));
        timerLimit = Div(Mul(g, Add(f, 2)), Mul(5, f));
    } else {
        engine.TargetTime = Div(g, 32);
        timerLimit = Div(g, 6);
    }
    int32_t extendedLimit = Div(g, 2);
    if (extendedLimit < timerLimit) extendedLimit = timerLimit;
    Store(engine.TimerLimit, timerLimit);
    Store(engine.ExtendedLimit, extendedLimit);
}

}  // namespace

void AllocateTime(Engine& engine, int32_t usedMs) {
    Store(engine.TimerLimit, 0);
    Store(engine.ExtendedLimit, 0);
    const TimeControlSettings& control = engine.TimeControl;
    const int32_t n = engine.MoveNumber, p1 = control.param1;
    switch (control.controlType) {
        case TimeControlType::AverageTime:  // fixed time per move, on average
            engine.TargetTime = Mul(1000, p1);
            Store(engine.TimerLimit, Mul(8000, p1));
            Store(engine.ExtendedLimit, Mul(8000, p1));
            break;
        case TimeControlType::ExactTime:  // fixed time per move, exactly
            engine.TargetTime = Mul(750, p1);
            Store(engine.TimerLimit, Mul(1000, p1));
            Store(engine.ExtendedLimit, Mul(1000, p1));
            break;
        case TimeControlType::WholeGame:
        case TimeControlType::WholeGameIncrement:
            AllocateWholeGame(engine, control, n, usedMs);
            break;
        case TimeControlType::Periods:
            AllocateTimeLeft(engine, PeriodTimeLeft(control, n, usedMs));
            break;
        case TimeControlType::HostClock:  // the host's figure already allows for the time used
            AllocateTimeLeft(engine, {Mul(1000, p1), control.param2});
            break;
        default:  // fixed depth and unknown types: no timer
            break;
    }
    // The target never exceeds the timer, and is at least 50 ms.
    if (engine.TargetTime > Load(engine.TimerLimit)) engine.TargetTime = Load(engine.TimerLimit);
    if (engine.TargetTime <= 50) engine.TargetTime = 50;
}

}  // namespace vigil
