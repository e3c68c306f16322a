// How one `go` becomes a think: the engine's time-control type and mode,
// and the limits that the front end itself keeps (its timer, a hard
// deadline, nodes, mate). Pure arithmetic, tested on its own.
#pragma once

#include <cstdint>
#include <optional>

#include "command_parser.h"
#include "host/engine_api.h"

namespace vigil::uci {

// The engine's time-control types used here; Unlimited is a type outside
// the engine's table, which gives the engine no timer of its own.
namespace control {
inline constexpr int ExactMoveTime = TimeControlType::ExactTime;
inline constexpr int HostClock = TimeControlType::HostClock;
inline constexpr int Unlimited = TimeControlType::HostClock + 1;
}  // namespace control

// Where the front end's TimeUp times count from.
enum class TimerOrigin {
    ClockStart,  // the `go`, or the ponderhit of a pondering think (movetime)
    ThinkStart,  // the `go` always, as the engine's own stopwatch (clocks)
};

struct ThinkPlan {
    int controlType = control::Unlimited;
    int params[4] = {0, 0, 0, 0};
    int mode = 0;  // Go's mode: 0 thinks on its own time, 1 thinks without ending by time

    // The front end's timer, whatever interval the engine asks for: the
    // first TimeUp this many ms after `timerOrigin`, and the TimeUp of the
    // engine's one extension (taken only while its best line is in doubt).
    std::optional<int64_t> timeUpMs;
    std::optional<int64_t> extensionMs;
    TimerOrigin timerOrigin = TimerOrigin::ClockStart;
    // StopNow this many ms after the clock starts, so that no clock runs out.
    std::optional<int64_t> hardLimitMs;
    std::optional<uint64_t> nodeLimit;  // stop at the first report at or past it
    std::optional<int> mateMoves;       // stop at a mate in this many moves or fewer
    std::optional<int> depthCap;        // stop once an iteration deeper than this starts
    // `go depth N`: stop once an iteration of at least this many units has
    // been completed (N plies of two units each).
    std::optional<int> depthUnits;
    // A depth alone: the front end runs one fixed-depth search per ply, from
    // one ply (params[0]) up to depthUnits.
    bool deepenByPly = false;

    bool pondering = false;  // go ponder: the clock starts at ponderhit; bestmove not before it (or stop)
    bool hold = false;       // infinite (or a bare go): bestmove only after stop
};

// The host-kept-clock figures (seconds left, moves to go) whose target the
// engine computes as (1000 seconds - 2000) / (moves + 1) ms: the pair whose
// target is nearest to `targetMs`.
struct EngineClock {
    int seconds;
    int movesToGo;
};
EngineClock EngineClockForTarget(int64_t targetMs);
// The target, in ms, that the engine derives from those figures.
int64_t EngineTargetMs(EngineClock figures);

// The clock mapping's figures, in ms (see README, "Time").
struct ClockBudget {
    int64_t aimMs;        // the mean time meant for this move
    EngineClock engine;   // sent with the host-kept-clock type
    int64_t timeUpMs;     // first TimeUp, after the think starts
    int64_t extensionMs;  // the extension's TimeUp, after the think starts
    int64_t hardLimitMs;  // StopNow, after the clock starts
};
// periodMoves: the moves of the current period of a repeating control (the
// moves to go at its start); 0 or fewer than the moves to go: the moves to go.
// moveNumber: the game's full-move number of the move to play (sudden death
// spends more of the clock a move as the game goes on).
ClockBudget BudgetForClock(int64_t timeLeftMs, int64_t incrementMs, int64_t movesToGo, int64_t overheadMs,
                           int64_t periodMoves = 0, int64_t moveNumber = 1);

// Follows `movestogo` through a game: a period's length is the moves to go
// at its first `go`, taken anew whenever the moves to go rise (a control was
// passed, or the clock changed).
class PeriodTracker {
public:
    int64_t Observe(std::optional<int64_t> movesToGo);

private:
    int64_t lastMovesToGo_ = 0;
    int64_t periodMoves_ = 0;
};

// The engine counts depth in units, two for a quiet move and one for a
// capture or threat; GUIs count plies. An iteration of D units searches every
// line of D / 2 quiet moves in full, so that is its depth in plies (at least 1).
inline constexpr int UnitsPerPly = 2;
inline constexpr int MaxDepthPlies = 30;  // the engine deepens to 60 units at most
int PliesOfUnits(int units);

// The game's full-move number after `played` moves from a position of full-move
// number `baseMoveNumber`, with `whiteToMove` the side to move after them.
int64_t FullMoveNumber(int64_t baseMoveNumber, int64_t played, bool whiteToMove);

ThinkPlan PlanThink(const GoLimits& limits, bool whiteToMove, int64_t overheadMs, int64_t periodMoves = 0,
                    int64_t moveNumber = 1);

}  // namespace vigil::uci
