// The search layer's state: what every search of one engine shares (Engine)
// and what one search keeps of its own (ThinkState), with the context that
// hands both, the board and the evaluation to the search's functions.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "board/constants.h"
#include "board/random.h"
#include "board/stopwatch.h"
#include "eval/eval_state.h"
#include "search/hash_table.h"
#include "search/helper_threads.h"
#include "search/hooks.h"
#include "search/limits.h"
#include "search/options.h"
#include "search/repetition.h"
#include "search/searches_under_way.h"
#include "search/shared_table.h"

namespace vigil {

// What every search of one engine shares: the transposition table and the
// game history planted in it, the key tables, the random generator, the
// think's limits and stop flags, the options and the report hooks.
struct Engine {
    // Filled by a new game, only read by a think (KeyTableSet).
    KeyTableSet KeyTables{};
    // Draws the key tables and a think's opening noise; only the calling
    // thread of a think draws.
    RandomGenerator Random;

    // The transposition table, and the game positions planted in it as draws.
    HashTable TranspositionTable;
    RepetitionHistory RepetitionList;

    // The stop protocol. Written by host calls that may arrive from another
    // thread while a think runs; relaxed atomics give the same behaviour
    // without a data race (Load and Store in limits.h).
    std::atomic<int32_t> StopRequested{0};
    std::atomic<int32_t> MayStop{0};
    std::atomic<int32_t> BudgetSpent{0};
    // A ThinkModeValue: idle, on the engine's own time, or pondering.
    std::atomic<int32_t> ThinkMode{ThinkModeValue::Idle};
    // The normal and the extended limit of the current move in ms (0: no
    // timer); set by the think's time allocation, read by PonderHit.
    std::atomic<int32_t> TimerLimit{0};
    std::atomic<int32_t> ExtendedLimit{0};

    // What bounds a think: the host's time control and move number.
    TimeControlSettings TimeControl{};
    int32_t MoveNumber = 1;
    // Endgame database probes only with at most this many pieces on the board.
    int32_t ProbePieceLimit = 0;
    // A verified quick move is played once its score is above this.
    int32_t QuickMoveThreshold = -MaxScore;
    // The time, in ms, against which the iteration test measures the share used.
    int32_t TargetTime = 50;
    // 10, 20, 30 or 50: the factor, in tenths, applied to the share of time
    // used while the best move is a verified quick move.
    int32_t QuickMoveFactor = 10;

    // The host's options, as the think and the game set-up read them.
    EngineOptions CurrentOptions = DefaultOptions;

    // The hooks through which the search reports; each points at its bridge
    // to the host after EngineInit, null when switched off.
    LineReportFunction LineReportHook = nullptr;
    CurrentMoveFunction CurrentMoveHook = nullptr;
    BoardProbeFunction BoardProbeHook = nullptr;
    TimerFunction TimerHook = nullptr;

    // The think's helper threads, when the options ask for more than one.
    HelperThreads Helpers;
    // While helpers search: the positions that the think's threads are
    // searching now, shared by all of them (null on one thread).
    SearchesUnderWay* UnderWay = nullptr;
};

// The values of one search of its own, besides its board and evaluation.
struct ThinkState {
    // Lines finished in the current iteration, passed with every line report.
    int32_t LinesDone = 0;
    // The current think's clock; line reports carry its elapsed milliseconds.
    Stopwatch ThinkClock;
    // The depth of the current iteration, in units.
    int32_t IterationDepth = 0;
    // The score of the last completed iteration; -MaxScore before the first.
    int32_t PreviousScore = -MaxScore;
    // True while the root move being searched is the previous iteration's best.
    bool OnPreviousBest = false;
    // True while the evaluation tables belong to a position deeper than the
    // current line (a fully evaluated child has returned).
    int32_t TablesStale = 0;
    // The killer pair that the game position's children share: it lasts
    // over the think's iterations (its first move cleared when a think
    // starts).
    Move RootChildKillers[2] = {NullMove, NullMove};
    // The moves the last search of the game position's node searched (the
    // root's move loop counts them here; the think reads them).
    int32_t RootMovesSearched = 0;
    // The table entries this search's nodes hold while several threads
    // share the table (shared_table.h).
    HeldEntries HeldTableEntries;
    // A helper thread's search: it may also leave moves of the game
    // position for later (the think's own thread searches them in its
    // order, which its reports and time decisions follow).
    bool HelperSearch = false;
};

// What the functions of the search are handed: one search's board model,
// evaluation state and values, and the engine it searches for.
struct SearchContext : EvalContext {
    ThinkState search;
    Engine* engine = nullptr;
};

// Makes `to` a search of the same position as `from`, for the same engine:
// the board model copied with its pointers moved into `to` (CopyBoardState),
// the evaluation's state and the search's own values as they are.
void CopySearchContext(SearchContext& to, const SearchContext& from);

// Frees the engine's table and resets everything else but the key tables to
// what the module holds when it is loaded: no limits, no stop, default
// options, no hooks, the generator at 1. The key tables stay, as the board's
// reset leaves its kinds pointing at them, until the next new game.
void ResetEngineShared(Engine& engine);
// Resets one search's own values.
void ResetThinkState(ThinkState& think);

}  // namespace vigil
