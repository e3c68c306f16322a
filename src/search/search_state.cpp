#include "search/search_state.h"

#include "board/constants.h"
#include "search/hash_table.h"
#include "search/hooks.h"
#include "search/limits.h"
#include "search/options.h"
#include "search/search.h"
#include "search/think.h"
#include "search/threat_search.h"
#include "search/time_allocation.h"

namespace vigil {

void ResetSearchState() {
    FreeTable();
    // Limits and the stop protocol.
    Store(StopRequested, 0);
    Store(MayStop, 0);
    Store(BudgetSpent, 0);
    Store(ThinkMode, ThinkModeValue::Idle);
    Store(TimerLimit, 0);
    Store(ExtendedLimit, 0);
    ProbePieceLimit = 0;
    QuickMoveThreshold = -MaxScore;
    MoveNumber = 1;
    TimeControl = {};
    TargetTime = 50;
    // Options and hooks.
    CurrentOptions = DefaultOptions;
    LineReportHook = nullptr;
    CurrentMoveHook = nullptr;
    BoardProbeHook = nullptr;
    TimerHook = nullptr;
    // The think's globals.
    LinesDone = 0;
    ThinkClock.Reset();
    IterationDepth = 0;
    PreviousScore = -MaxScore;
    QuickMoveFactor = 10;
    OnPreviousBest = false;
    TablesStale = 0;
}

}  // namespace vigil
