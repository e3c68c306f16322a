#include "search/think.h"

#include <algorithm>

#include "board/board.h"
#include "board/make_move.h"
#include "board/search_node.h"
#include "board/types.h"
#include "eval/eval_state.h"
#include "eval/evaluate.h"
#include "board/random.h"
#include "search/hooks.h"
#include "search/limits.h"
#include "search/options.h"
#include "search/hash_table.h"
#include "search/search.h"
#include "search/search_state.h"
#include "search/threat_search.h"
#include "search/time_allocation.h"

namespace vigil {

namespace {

constexpr int ExclusionRoom = MaxThinkLines + 1;
constexpr int32_t MaxIterationDepth = 60;

// A line buffer: the search writes at most LineLength moves; the spare entry
// keeps a terminator after a full line.
struct LineBuffer {
    Move moves[LineLength + 1];
    LineBuffer() { std::fill(moves, moves + LineLength + 1, NullMove); }
};

// A killer pair that starts empty.
struct KillerPair {
    Move moves[2] = {NullMove, NullMove};
};

// A pawn move onto the first or last rank, promotion encodings included.
bool IsPawnMoveToLastRank(SearchContext& cx, Move move) {
    const int toByte = ToByteOf(move);
    return cx.board.Board[FromSquareOf(move)]->type == PawnType && (toByte < 0x10 || toByte >= 0x70);
}

// What one think keeps from start to end.
class ThinkRun {
public:
    ThinkRun(SearchContext& cx, int linesWanted, int mode)
        : cx(cx), lines_(std::min(linesWanted, MaxThinkLines)), mode_(mode) {}

    void Prepare();
    // Runs one iteration; true when the think ends.
    bool Iterate();
    int Finish();

private:
    int32_t RootFloor() const { return cx.engine->CurrentOptions.rootFloor; }
    int32_t ControlType() const { return cx.engine->TimeControl.controlType; }
    bool Stopped() const { return Load(cx.engine->StopRequested) != 0; }
    Move BestMove() const { return bestLine_.moves[0]; }

    void SetDrawTendency();
    int SearchRoot(int beta, int alpha, Move* killers, Move* line, const Move* excludedTop);
    void SearchFurtherLines();
    bool IsDecided() const;
    void VerifyQuickMove();
    void AdjustUsedShare();
    void NextDepth();

    SearchContext& cx;
    const int lines_;
    const int mode_;
    BoardProbeFunction savedProbeHook_ = nullptr;
    LineBuffer bestLine_;
    int32_t score_ = -MaxScore;
    int32_t previousIterationScore_ = -MaxScore;
    Move rootKillers_[2] = {NullMove, NullMove};
    // A NullMove bottom, then the first move of every line of this iteration.
    Move excluded_[ExclusionRoom] = {NullMove};
    int excludedTop_ = 0;
    int32_t hashDepth_ = 0;
    Move verifiedMove_ = NullMove;
    int32_t verifiedThreshold_ = 0;
    int32_t moveCount_ = 0;
    int64_t usedPercent_ = 0;
};

void ThinkRun::Prepare() {
    // Keep the probe hook; the think may switch it off.
    savedProbeHook_ = cx.engine->BoardProbeHook;
    // A fresh clock for this think.
    cx.search.ThinkClock.Reset();
    // The time budget, from the side to move's game clock.
    AllocateTime(*cx.engine, cx.board.RootNode.sideInfo->clock.total);
    // A small random term for the evaluation early in the game.
    cx.eval.OpeningNoise = 0;
    if (cx.engine->CurrentOptions.randomOpening != 0 && cx.engine->MoveNumber <= 32) {
        const int32_t r = NextRandom(cx.engine->Random);
        cx.eval.OpeningNoise = cx.engine->MoveNumber <= 16 ? r * 5 / 32768 - 2 : r * 3 / 32768 - 1;
    }
    // No stop yet, no nodes yet.
    Store(cx.engine->StopRequested, 0);
    cx.board.NodeCount = 0;
    // The root as a search starts from it.
    PrepareRoot(cx, cx.board.RootNode);
    // No best line yet; the root killers start empty.
    bestLine_.moves[0] = NullMove;
    rootKillers_[0] = NullMove;
    // The pull toward a draw after many reversible moves.
    SetDrawTendency();
    // The root evaluated in full: every table matches it.
    Evaluate(cx, cx.board.RootNode);
    cx.search.TablesStale = 0;
    // How deep the table already knows the root.
    hashDepth_ = 0;
    const HashKey rootKey{cx.board.RootNode.key, cx.board.RootNode.check};
    if (const HashEntry* entry = ProbeTable(*cx.engine, rootKey, 255); entry != nullptr && entry->Matches(rootKey))
        hashDepth_ = (entry->draft >> 1) & 0x3F;
    // Age the table and plant the game history as draws.
    StartSearchPass(*cx.engine);
    // The think's clock runs.
    cx.search.ThinkClock.Start();
    // Arm the host's timer, unless pondering.
    if (Load(cx.engine->ThinkMode) != ThinkModeValue::Pondering && Load(cx.engine->TimerLimit) > 0 && cx.engine->TimerHook != nullptr)
        cx.engine->TimerHook(Load(cx.engine->TimerLimit), Load(cx.engine->ExtendedLimit));
    // The first depth: 3, or the fixed depth (at most 60).
    cx.search.IterationDepth = ControlType() == TimeControlType::FixedDepth ? std::min(cx.engine->TimeControl.param1, MaxIterationDepth) : 3;
    // What the opponent threatens at the root.
    cx.board.RootNode.threatGrade = 0;
    ThreatSearch(cx, cx.board.RootNode, -MaxScore, 0);
    cx.board.RootNode.futilityMargin = -MaxScore;
    // Nothing known, nothing spent, nothing excluded.
    cx.search.PreviousScore = -MaxScore;
    cx.engine->QuickMoveFactor = 10;
    Store(cx.engine->BudgetSpent, 0);
    Store(cx.engine->MayStop, 0);
    excluded_[0] = NullMove;
    excludedTop_ = 0;
    previousIterationScore_ = -MaxScore;
}

}  // namespace

void PrepareRoot(SearchContext& cx, SearchNode& root) {
    // The root: no hint, no killer, no parent, ply 0.
    root.hintTo = NoSquare;
    cx.search.RootChildKillers[0] = NullMove;
    root.parent = nullptr;
    root.ply = 0;
    // No remembered replies from an earlier think.
    for (SideInfo* side : {&cx.board.WhiteSide, &cx.board.BlackSide}) std::fill(side->squareMoves, side->squareMoves + 128, NullMove);
    // No draw adjustment yet, both capture allowances, an empty stack.
    root.lineFlags &= ~LineFlag::DrawAdjustPending;
    root.lineFlags |= LineFlag::CaptureAllowances;
    root.pendingTop = root.pending;
    root.genCursor = &root.sideInfo->head;
}

namespace {

// The pull toward a draw after many reversible moves (part of the preparation).
void ThinkRun::SetDrawTendency() {
    const int32_t count = cx.board.RootNode.reversibleCount;
    cx.eval.DrawTendency = count > 20 ? 2 * count - 40 : 0;
    cx.board.DrawAdjustment = cx.eval.DrawTendency;
    if (cx.eval.DrawTendency <= 0) return;
    cx.board.RootNode.lineFlags |= LineFlag::DrawAdjustPending;
    // Scores stored without the pull toward a draw would not match.
    if (cx.engine->CurrentOptions.clearHashEachThink == 0 && mode_ != 2) ClearTable(*cx.engine);
}

// Every search of the root starts from an empty stack and a fresh generator.
int ThinkRun::SearchRoot(int beta, int alpha, Move* killers, Move* line, const Move* excludedTop) {
    cx.board.RootNode.pendingTop = cx.board.RootNode.pending;
    cx.board.RootNode.genCursor = &cx.board.RootNode.sideInfo->head;
    const int result = Search(cx, cx.board.RootNode, cx.search.IterationDepth, beta, alpha, killers, cx.search.RootChildKillers,
                              line, excludedTop);
    ReevaluateLine(cx, cx.board.RootNode);
    return result;
}

bool ThinkRun::Iterate() {
    // A new iteration: announce a deep one and renew the root's threat.
    cx.search.LinesDone = 0;
    cx.engine->Helpers.NoteMainDepth(cx.search.IterationDepth);
    if (cx.search.IterationDepth > 4) {
        if (cx.search.IterationDepth > 6 && cx.engine->CurrentMoveHook != nullptr) cx.engine->CurrentMoveHook(cx.search.IterationDepth, nullptr);
        ThreatSearch(cx, cx.board.RootNode, -MaxScore, cx.search.IterationDepth - 4);
    }
    // The first line, with nothing excluded.
    score_ = Stopped() ? -MaxScore
                       : SearchRoot(MaxScore, RootFloor(), rootKillers_, bestLine_.moves, &excluded_[0]);
    // Stopped: keep a score that found a move, else the last iteration's.
    if (Stopped()) {
        if (score_ <= RootFloor()) score_ = previousIterationScore_;
        return true;
    }
    // Nothing above the floor: no move is offered.
    if (score_ <= RootFloor()) bestLine_.moves[0] = NullMove;
    // In multi-line mode the first line is reported here.
    if (lines_ > 1 && cx.engine->LineReportHook != nullptr) cx.engine->LineReportHook(cx, cx.search.IterationDepth, score_, bestLine_.moves, 0);
    // A shallow promotion or pawn move to the back rank: no more probes.
    if (cx.search.IterationDepth < 6 && IsPawnMoveToLastRank(cx, BestMove())) cx.engine->BoardProbeHook = nullptr;
    // The move count, and the best move as the first excluded one.
    moveCount_ = cx.search.RootMovesSearched;
    excluded_[1] = BestMove();
    excludedTop_ = 1;
    cx.search.LinesDone = 1;
    // Further lines, each without the earlier lines' moves.
    SearchFurtherLines();
    // Decided: fixed depth, no move, a mate, the depth cap, one move.
    if (IsDecided()) return true;
    // The share of the target time used so far, in percent.
    usedPercent_ = static_cast<int64_t>(cx.search.ThinkClock.Elapsed()) * 100 / cx.engine->TargetTime;
    // Early in the time: is the best move far ahead of all others?
    if (usedPercent_ < 5 && score_ > cx.engine->QuickMoveThreshold && ControlType() != TimeControlType::ExactTime && lines_ == 1)
        VerifyQuickMove();
    // Stopped during the verification.
    if (Stopped()) return true;
    // A completed iteration: the think may stop at once from now on.
    Store(cx.engine->MayStop, 1);
    // Weigh the share used by a quick move and falling or bad scores.
    AdjustUsedShare();
    // This iteration's score is the one to compare with.
    cx.search.PreviousScore = score_;
    // Enough time used: stop, unless pondering or on the exact clock.
    if (usedPercent_ >= 60) {
        Store(cx.engine->BudgetSpent, 1);
        if (Load(cx.engine->ThinkMode) != ThinkModeValue::Pondering && ControlType() != TimeControlType::ExactTime) return true;
    }
    // One to three units deeper.
    NextDepth();
    // Remember the score; the root's stack and generator start afresh.
    previousIterationScore_ = score_;
    cx.board.RootNode.pendingTop = cx.board.RootNode.pending;
    cx.board.RootNode.genCursor = &cx.board.RootNode.sideInfo->head;
    return false;
}

// Further lines of a multi-line think, each without the earlier lines' moves.
void ThinkRun::SearchFurtherLines() {
    int32_t previousLineScore = score_;
    while (cx.search.LinesDone < lines_ && !Stopped() && cx.search.RootMovesSearched > 1) {
        KillerPair killers;
        LineBuffer line;
        const int32_t s = SearchRoot(previousLineScore + 10, RootFloor(), killers.moves, line.moves,
                                     &excluded_[excludedTop_]);
        if (line.moves[0] != NullMove && cx.engine->LineReportHook != nullptr)
            cx.engine->LineReportHook(cx, cx.search.IterationDepth, s, line.moves, 0);
        cx.search.LinesDone += 1;
        excluded_[++excludedTop_] = line.moves[0];
        previousLineScore = s;
    }
}

// Whether the iteration just completed decides the think.
bool ThinkRun::IsDecided() const {
    if (ControlType() == TimeControlType::FixedDepth) return true;
    if (BestMove() == NullMove && RootFloor() == -MaxScore) return true;
    if (score_ >= MateBound) return true;
    if (cx.search.IterationDepth > MaxIterationDepth) return true;
    return moveCount_ == 1 && score_ > cx.engine->QuickMoveThreshold;
}

// Early in the time: is the best move far ahead of all others?
void ThinkRun::VerifyQuickMove() {
    // The verification reports nothing.
    const LineReportFunction savedReportHook = cx.engine->LineReportHook;
    cx.engine->LineReportHook = nullptr;
    // Every other move, searched with a narrow window below the best score.
    KillerPair killers;
    LineBuffer spareLine;
    const Move bestOnly[2] = {NullMove, BestMove()};
    const int32_t u = SearchRoot(score_ - 70, score_ - 151, killers.moves, spareLine.moves, &bestOnly[1]);
    cx.engine->LineReportHook = savedReportHook;
    // The verified move; is it a recapture of the last game move's capture?
    verifiedMove_ = BestMove();
    const PieceNode* captured = cx.board.RootNode.captured;
    const bool recapture = captured != cx.board.EmptyNode() && ToSquareOf(BestMove()) == captured->square - 8;
    // The further ahead, the sooner the move is played.
    const int32_t lead = score_ - u;
    if (lead >= 150) {
        cx.engine->QuickMoveFactor = recapture ? 50 : 30;
        verifiedThreshold_ = u + 150;
    } else if (lead >= 71) {
        cx.engine->QuickMoveFactor = recapture ? 30 : 20;
        verifiedThreshold_ = u + 71;
    } else {
        cx.engine->QuickMoveFactor = 10;
    }
}

// The share of time used, weighed for a quick move and a falling or bad score.
void ThinkRun::AdjustUsedShare() {
    const bool perMoveType = ControlType() == TimeControlType::AverageTime || ControlType() == TimeControlType::ExactTime;
    if (BestMove() == verifiedMove_ && cx.engine->QuickMoveFactor != 10 && score_ >= verifiedThreshold_)
        usedPercent_ = usedPercent_ * cx.engine->QuickMoveFactor / 10;
    if (score_ + 15 < cx.search.PreviousScore && !perMoveType) usedPercent_ = usedPercent_ / 2;
    if (score_ < -50 && !perMoveType) usedPercent_ = usedPercent_ * 3 / 4;
}

// One to three units deeper.
void ThinkRun::NextDepth() {
    const int32_t oldDepth = cx.search.IterationDepth;
    cx.search.IterationDepth += 1;
    if (usedPercent_ < 35) cx.search.IterationDepth += 1;
    if (usedPercent_ < 4 && (hashDepth_ < oldDepth || hashDepth_ > oldDepth + 2)) cx.search.IterationDepth += 1;
}

int ThinkRun::Finish() {
    // A single-line think reports its best line once more at the end.
    if (lines_ == 1 && cx.engine->LineReportHook != nullptr && BestMove() != NullMove)
        cx.engine->LineReportHook(cx, cx.search.IterationDepth, score_, bestLine_.moves, 0);
    // Take the game history out of the table again.
    EndSearchPass(*cx.engine);
    // The probe hook as it was.
    cx.engine->BoardProbeHook = savedProbeHook_;
    // Cancel the host's timer.
    return cx.engine->TimerHook != nullptr ? cx.engine->TimerHook(0, 0) : 0;
}

}  // namespace

int Think(SearchContext& cx, int linesWanted, int mode) {
    ThinkRun run(cx, linesWanted, mode);
    run.Prepare();
    cx.engine->Helpers.Start(cx);
    while (!run.Iterate()) {
    }
    cx.engine->Helpers.Stop();
    return run.Finish();
}

}  // namespace vigil
