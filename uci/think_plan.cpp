#include "think_plan.h"

#include <algorithm>
#include <cstdlib>

namespace vigil::uci {

namespace {

// The engine's host-kept clock: it keeps 2 s in reserve and aims at
// (seconds - 2) / (moves to go + 1). Moves to go from 2 on leave it an
// extension to take; 50 keeps its 32-bit arithmetic (ms times moves + 2)
// from overflowing with at most 40000 s.
constexpr int64_t EngineReserveMs = 2000;
constexpr int EngineFewestMoves = 2;
constexpr int EngineMostMoves = 50;
constexpr int64_t EngineMostSeconds = 40000;
constexpr int64_t EngineShortestTargetMs = 50;  // the engine never aims lower
constexpr int64_t MaxMoveSeconds = 2000000;
constexpr int MaxDepthUnits = 60;
// The longest clock, increment or move time taken as given: some 31 years,
// far beyond any game, and far inside what a deadline's nanosecond
// arithmetic holds (a GUI's 10^14 ms overflowed it).
constexpr int64_t LongestLimitMs = 1'000'000'000'000;
constexpr int64_t MostMovesToGo = 1000;


// The mapping's figures (see README, "Time"); shares are in thousandths.
// Nine tenths of the increment come on top of the clock's share of a move.
// The engine stops after an iteration that ends past 60 % of its target and
// often runs on into the next one, until its first TimeUp or the end of its
// one extension; each of those comes at a multiple of the clock's share,
// with the increment's part added.
constexpr int64_t IncrementShare = 900;
struct Spread {
    int64_t targetShare;      // the engine's target, of the aim
    int64_t timeUpFactor;     // the first TimeUp, of the clock's share
    int64_t extensionFactor;  // the extension's TimeUp, of the clock's share
};
// Sudden death: the clock is spread over the moves up to move 50, over 20
// moves at least up to move 32, and from there over a horizon that shrinks
// by one move every two moves, to 8 from move 56 on. A move that takes its
// aim leaves the next one the same time (t (1 - 1/h) / (h - 1) = t / h), so
// the moves of the opening and middle game take about the same time each;
// from move 30 every move takes a 20th of what is left, then an ever larger
// part of it, so the reserve shrinks as the game goes on and little is left
// at its end, while the increment keeps the clock from running out. Late in
// a game many moves end far inside their aim by themselves (a mate found, a
// won or lost position), and the short horizon lets the other moves spend
// what those leave. Without an increment larger than Move Overhead nothing
// makes up for what each move loses beyond its think, so the clock is spread
// over 40 moves at least (from move 10 on): a long game still finds time
// left at its 150th move. The target is at 65 % of the aim, the TimeUps at
// 1.5 and 2 times the share: a game whose moves keep running on to their
// extension (falling scores asking for it move after move) spends about
// twice its aim a move, not three times, and still has a reserve for the
// moves after the middle game.
constexpr int64_t SuddenDeathLastMove = 50;
constexpr int64_t SuddenDeathFewestMoves = 20;
constexpr int64_t SuddenDeathShrinkFromMove = 32;
constexpr int64_t SuddenDeathMovesPerShrink = 2;
constexpr int64_t SuddenDeathFewestMovesLate = 8;
// From this move on the horizon no longer changes.
constexpr int64_t SuddenDeathSettledMove =
    SuddenDeathShrinkFromMove + SuddenDeathMovesPerShrink * (SuddenDeathFewestMoves - SuddenDeathFewestMovesLate);
constexpr int64_t SuddenDeathFewestMovesUnrefilled = 40;
constexpr Spread SuddenDeath{650, 1500, 2000};
// Moves to go: whatever is left at the control is carried over unspent, so
// each move's time is held close to its aim, whatever the game is like. The
// engine's target is 1.4 times the aim, so that its own test stops a move
// only past 0.84 of it, and the first TimeUp comes at 1.1 times the share,
// the extension's at 1.6: most moves end at the front end's TimeUp, and
// quiet and sharp games differ little in what they spend (moves average
// 1.0-1.35 times their aim, the most where falling scores keep asking for
// the extension). The clock is shared over the moves to go and k more, a
// fifth of the period's moves (at least 2): a control is reached with about
// ((k + 0.5) / (p + k + 0.5))^r of the period left when the p moves of the
// period take r times their aim, 17 % at r = 1 and 9 % at 1.35 whatever
// the period's length.
constexpr Spread Repeating{1400, 1100, 1600};
constexpr int64_t PeriodSlackDivisor = 5;
constexpr int64_t LeastPeriodSlack = 2;
// The caps, as shares of the usable clock: the aim, the first TimeUp, the
// extension and the hard deadline (they bind when the increment is large
// beside the clock).
constexpr int64_t AimCap = 200;
constexpr int64_t TimeUpCap = 250;
constexpr int64_t ExtensionCap = 300;
constexpr int64_t HardCap = 400;
// The hard deadline comes this long after the extension's TimeUp (a quarter
// of it at least): the engine stops soon after a TimeUp (it looks at its
// stop flag between the moves of its main search), so the deadline only
// ends a think that failed to.
constexpr int64_t HardMarginMs = 25;
// With movetime the timer's TimeUp ends the think; the deadline follows it.
constexpr int64_t MoveTimeMarginMs = 20;

// The moves the clock is shared over: without moves to go those up to move
// 50, at least 20 and fewer late in the game (or 40 when the increment does
// not cover the overhead), else the f moves to go and a fifth of the
// period's moves more (at least 2).
int64_t SuddenDeathFewest(int64_t moveNumber, bool refilled) {
    if (!refilled) return SuddenDeathFewestMovesUnrefilled;
    const int64_t shrunk = std::max<int64_t>(0, moveNumber - SuddenDeathShrinkFromMove) / SuddenDeathMovesPerShrink;
    return std::max(SuddenDeathFewestMovesLate, SuddenDeathFewestMoves - shrunk);
}

int64_t MovesSharingTheClock(int64_t f, int64_t periodMoves, int64_t moveNumber, bool refilled) {
    if (f == 0) {
        const int64_t move = std::clamp<int64_t>(moveNumber, 1, SuddenDeathSettledMove);
        return std::max(SuddenDeathFewest(move, refilled), SuddenDeathLastMove - move);
    }
    const int64_t period = std::clamp<int64_t>(periodMoves, f, MostMovesToGo);
    return f + std::max(LeastPeriodSlack, period / PeriodSlackDivisor);
}

int64_t Share(int64_t ms, int64_t thousandths) { return ms / 1000 * thousandths + ms % 1000 * thousandths / 1000; }

}  // namespace

int PliesOfUnits(int units) { return std::max(1, units / UnitsPerPly); }

int64_t EngineTargetMs(EngineClock figures) {
    const int64_t target = (1000 * int64_t{figures.seconds} - EngineReserveMs) / (figures.movesToGo + 1);
    return std::max(target, EngineShortestTargetMs);
}

EngineClock EngineClockForTarget(int64_t targetMs) {
    const int64_t target = std::max(targetMs, EngineShortestTargetMs);
    EngineClock best{static_cast<int>(EngineMostSeconds), EngineMostMoves};
    int64_t bestError = -1;
    for (int moves = EngineMostMoves; moves >= EngineFewestMoves; --moves) {
        // Seconds nearest to the target, at least 3 so that the engine arms its timer.
        const int64_t seconds = std::clamp<int64_t>((target * (moves + 1) + EngineReserveMs + 500) / 1000, 3,
                                                    EngineMostSeconds);
        const EngineClock figures{static_cast<int>(seconds), moves};
        const int64_t error = std::abs(EngineTargetMs(figures) - target);
        if (bestError < 0 || error < bestError) {
            best = figures;
            bestError = error;
        }
    }
    return best;
}

ClockBudget BudgetForClock(int64_t timeLeftMs, int64_t incrementMs, int64_t movesToGo, int64_t overheadMs,
                           int64_t periodMoves, int64_t moveNumber) {
    const int64_t clock = std::clamp<int64_t>(timeLeftMs, 0, LongestLimitMs);
    const int64_t overhead = std::clamp<int64_t>(overheadMs, 0, LongestLimitMs);
    const int64_t usable = std::max<int64_t>(0, clock - overhead);
    const int64_t increment = std::clamp<int64_t>(incrementMs, 0, LongestLimitMs);
    const int64_t f = std::clamp<int64_t>(movesToGo, 0, MostMovesToGo);
    const Spread& spread = f > 0 ? Repeating : SuddenDeath;

    // The clock's share of this move; the increment comes on top, once.
    const int64_t share = usable / MovesSharingTheClock(f, periodMoves, moveNumber, increment > overhead);
    const int64_t fromIncrement = Share(increment, IncrementShare);
    ClockBudget budget;
    budget.aimMs = std::min(share + fromIncrement, Share(usable, AimCap));
    budget.engine = EngineClockForTarget(Share(budget.aimMs, spread.targetShare));
    budget.timeUpMs = std::max<int64_t>(
        1, std::min(Share(share, spread.timeUpFactor) + fromIncrement, Share(usable, TimeUpCap)));
    budget.extensionMs =
        std::max(budget.timeUpMs,
                 std::min(Share(share, spread.extensionFactor) + fromIncrement, Share(usable, ExtensionCap)));
    const int64_t margin = std::max(HardMarginMs, budget.extensionMs / 4);
    budget.hardLimitMs = std::max<int64_t>(1, std::min(budget.extensionMs + margin, Share(usable, HardCap)));
    return budget;
}

int64_t FullMoveNumber(int64_t baseMoveNumber, int64_t played, bool whiteToMove) {
    const bool baseWhiteToMove = whiteToMove == (played % 2 == 0);
    return baseMoveNumber + (played + (baseWhiteToMove ? 0 : 1)) / 2;
}

int64_t PeriodTracker::Observe(std::optional<int64_t> movesToGo) {
    const int64_t f = std::clamp<int64_t>(movesToGo.value_or(0), 0, MostMovesToGo);
    if (f > lastMovesToGo_) periodMoves_ = f;
    lastMovesToGo_ = f;
    return periodMoves_;
}

ThinkPlan PlanThink(const GoLimits& limits, bool whiteToMove, int64_t overheadMs, int64_t periodMoves,
                    int64_t moveNumber) {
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
        clock = BudgetForClock(*ownTime, ownIncrement.value_or(0), limits.movesToGo.value_or(0), overheadMs,
                               periodMoves, moveNumber);
        tighten(clock->hardLimitMs);
    }
    const int64_t moveTimeMs = std::clamp<int64_t>(limits.moveTime.value_or(1), 1, LongestLimitMs);
    if (limits.moveTime) tighten(moveTimeMs + MoveTimeMarginMs);
    if (limits.nodes) plan.nodeLimit = static_cast<uint64_t>(std::max<int64_t>(1, *limits.nodes));
    if (limits.mate) {
        const int moves = static_cast<int>(std::clamp<int64_t>(*limits.mate, 1, MaxDepthUnits / 4));
        plan.mateMoves = moves;
        plan.depthCap = 4 * moves;  // 2N-1 plies of at most two units each
    }

    // A depth is a limit like the others, not the engine's one fixed-depth
    // search: the think deepens as usual (under the clock or move time when
    // there is one) and the front end stops it once an iteration of the
    // depth's units is complete, so that a stop before that still plays the
    // deepest line found.
    if (limits.depth)
        plan.depthUnits = UnitsPerPly * static_cast<int>(std::clamp<int64_t>(*limits.depth, 1, MaxDepthPlies));

    if (limits.moveTime) {
        // The exact type never ends by its own test and takes no extension:
        // the think ends at the front end's TimeUp, to the millisecond,
        // whatever whole seconds the engine was given.
        plan.controlType = control::ExactMoveTime;
        plan.params[0] = static_cast<int>(std::min((moveTimeMs + 999) / 1000, MaxMoveSeconds));
        plan.timeUpMs = plan.extensionMs = moveTimeMs;
        if (clock) {
            // A clock too: whichever ends first.
            plan.timeUpMs = std::min(moveTimeMs, clock->timeUpMs);
            plan.extensionMs = std::min(moveTimeMs, clock->extensionMs);
        }
    } else if (clock) {
        plan.controlType = control::HostClock;
        plan.params[0] = clock->engine.seconds;
        plan.params[1] = clock->engine.movesToGo;
        plan.timeUpMs = clock->timeUpMs;
        plan.extensionMs = clock->extensionMs;
        // The engine's stopwatch runs from the `go`, pondering included; so
        // do these timers, while the hard deadline guards the clock.
        plan.timerOrigin = TimerOrigin::ThinkStart;
    } else if (limits.depth) {
        // A depth alone: the front end deepens itself, one fixed-depth
        // search a ply (two units) deeper than the one before, on the same
        // table. Each search is the engine's exact one, so the same `go
        // depth` searches the same trees whatever the machine's speed, and a
        // stop during one still has the deepest line found before it.
        plan.controlType = TimeControlType::FixedDepth;
        plan.params[0] = UnitsPerPly;
        plan.deepenByPly = true;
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
