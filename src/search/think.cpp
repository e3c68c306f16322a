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
bool IsPawnMoveToLastRank(Move move) {
    const int toByte = ToByteOf(move);
    return Board[FromSquareOf(move)]->type == PawnType && (toByte < 0x10 || toByte >= 0x70);
}

// What one think keeps from start to end.
class ThinkRun {
public:
    ThinkRun(int linesWanted, int mode) : lines_(std::min(linesWanted, MaxThinkLines)), mode_(mode) {}

    void Prepare();
    // Runs one iteration; true when the think ends.
    bool Iterate();
    int Finish();

private:
    int32_t RootFloor() const { return Srch.CurrentOptions.rootFloor; }
    int32_t ControlType() const { return Srch.TimeControl.controlType; }
    bool Stopped() const { return Load(Srch.StopRequested) != 0; }
    Move BestMove() const { return bestLine_.moves[0]; }

    void SetDrawTendency();
    int SearchRoot(int beta, int alpha, Move* killers, Move* line, const Move* excludedTop);
    void SearchFurtherLines();
    bool IsDecided() const;
    void VerifyQuickMove();
    void AdjustUsedShare();
    void NextDepth();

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
    // 1. Keep the probe hook; the think may switch it off.
    savedProbeHook_ = Srch.BoardProbeHook;
    // 2. A fresh clock for this think.
    Srch.ThinkClock.Reset();
    // 3. The time budget, from the side to move's game clock.
    AllocateTime(Brd.RootNode.sideInfo->clock.total);
    // 4. A small random term for the evaluation early in the game.
    Eval.OpeningNoise = 0;
    if (Srch.CurrentOptions.randomOpening != 0 && Srch.MoveNumber <= 32) {
        const int32_t r = NextRandom();
        Eval.OpeningNoise = Srch.MoveNumber <= 16 ? r * 5 / 32768 - 2 : r * 3 / 32768 - 1;
    }
    // 5. No stop yet, no nodes yet.
    Store(Srch.StopRequested, 0);
    Brd.NodeCount = 0;
    // 6-8. The root as a search starts from it.
    PrepareRoot(Brd.RootNode);
    // 9. No best line yet; the root killers start empty.
    bestLine_.moves[0] = NullMove;
    rootKillers_[0] = NullMove;
    // 10. The pull toward a draw after many reversible moves.
    SetDrawTendency();
    // 11. The root evaluated in full: every table matches it.
    Evaluate(Brd.RootNode);
    Srch.TablesStale = 0;
    // 12. How deep the table already knows the root.
    hashDepth_ = 0;
    const HashKey rootKey{Brd.RootNode.key, Brd.RootNode.check};
    if (const HashEntry* entry = ProbeTable(rootKey, 255); entry != nullptr && entry->Matches(rootKey))
        hashDepth_ = (entry->draft >> 1) & 0x3F;
    // 13. Age the table and plant the game history as draws.
    StartSearchPass();
    // 14. The think's clock runs.
    Srch.ThinkClock.Start();
    // 15. Arm the host's timer, unless pondering.
    if (Load(Srch.ThinkMode) != ThinkModeValue::Pondering && Load(Srch.TimerLimit) > 0 && Srch.TimerHook != nullptr)
        Srch.TimerHook(Load(Srch.TimerLimit), Load(Srch.ExtendedLimit));
    // 16. The first depth: 3, or the fixed depth (at most 60).
    Srch.IterationDepth = ControlType() == TimeControlType::FixedDepth ? std::min(Srch.TimeControl.param1, MaxIterationDepth) : 3;
    // 17. What the opponent threatens at the root.
    Brd.RootNode.threatGrade = 0;
    ThreatSearch(Brd.RootNode, -MaxScore, 0);
    Brd.RootNode.futilityMargin = -MaxScore;
    // 18. Nothing known, nothing spent, nothing excluded.
    Srch.PreviousScore = -MaxScore;
    Srch.QuickMoveFactor = 10;
    Store(Srch.BudgetSpent, 0);
    Store(Srch.MayStop, 0);
    excluded_[0] = NullMove;
    excludedTop_ = 0;
    previousIterationScore_ = -MaxScore;
}

}  // namespace

void PrepareRoot(SearchNode& root) {
    // 6. The root: no hint, no killer, no parent, mated at ply 0.
    root.hintTo = NoSquare;
    root.killers[0] = NullMove;
    root.parent = nullptr;
    root.ply = 0;
    root.matedScore = MatedAtRoot;
    // 7. No remembered replies from an earlier think.
    for (SideInfo* side : {&Brd.WhiteSide, &Brd.BlackSide}) std::fill(side->squareMoves, side->squareMoves + 128, NullMove);
    // 8. No draw adjustment yet, both capture allowances, an empty stack.
    root.lineFlags &= ~LineFlag::DrawAdjustPending;
    root.lineFlags |= LineFlag::WhiteCaptureAllowance | LineFlag::BlackCaptureAllowance;
    root.pendingTop = root.pending;
    root.genCursor = &root.sideInfo->head;
}

namespace {

// Step 10 of ThinkRun::Prepare.
void ThinkRun::SetDrawTendency() {
    const int32_t count = Brd.RootNode.reversibleCount;
    Eval.DrawTendency = count > 20 ? 2 * count - 40 : 0;
    Brd.DrawAdjustment = Eval.DrawTendency;
    if (Eval.DrawTendency <= 0) return;
    Brd.RootNode.lineFlags |= LineFlag::DrawAdjustPending;
    // Scores stored without the pull toward a draw would not match.
    if (Srch.CurrentOptions.clearHashEachThink == 0 && mode_ != 2) ClearTable();
}

// Every search of the root starts from an empty stack and a fresh generator.
int ThinkRun::SearchRoot(int beta, int alpha, Move* killers, Move* line, const Move* excludedTop) {
    Brd.RootNode.pendingTop = Brd.RootNode.pending;
    Brd.RootNode.genCursor = &Brd.RootNode.sideInfo->head;
    const int result = Search(Brd.RootNode, Srch.IterationDepth, beta, alpha, killers, line, excludedTop);
    ReevaluateLine(Brd.RootNode);
    return result;
}

bool ThinkRun::Iterate() {
    // 1. A new iteration: announce a deep one and renew the root's threat.
    Srch.LinesDone = 0;
    if (Srch.IterationDepth > 4) {
        if (Srch.IterationDepth > 6 && Srch.CurrentMoveHook != nullptr) Srch.CurrentMoveHook(Srch.IterationDepth, nullptr);
        ThreatSearch(Brd.RootNode, -MaxScore, Srch.IterationDepth - 4);
    }
    // 2. The first line, with nothing excluded.
    score_ = Stopped() ? -MaxScore
                       : SearchRoot(MaxScore, RootFloor(), rootKillers_, bestLine_.moves, &excluded_[0]);
    // 3. Stopped: keep a score that found a move, else the last iteration's.
    if (Stopped()) {
        if (score_ <= RootFloor()) score_ = previousIterationScore_;
        return true;
    }
    // 4. Nothing above the floor: no move is offered.
    if (score_ <= RootFloor()) bestLine_.moves[0] = NullMove;
    // 5. In multi-line mode the first line is reported here.
    if (lines_ > 1 && Srch.LineReportHook != nullptr) Srch.LineReportHook(Srch.IterationDepth, score_, bestLine_.moves, 0);
    // 6. A shallow promotion or pawn move to the back rank: no more probes.
    if (Srch.IterationDepth < 6 && IsPawnMoveToLastRank(BestMove())) Srch.BoardProbeHook = nullptr;
    // 7. The move count, and the best move as the first excluded one.
    moveCount_ = Brd.RootNode.movesSearched;
    excluded_[1] = BestMove();
    excludedTop_ = 1;
    Srch.LinesDone = 1;
    // 8. Further lines, each without the earlier lines' moves.
    SearchFurtherLines();
    // 9. Decided: fixed depth, no move, a mate, the depth cap, one move.
    if (IsDecided()) return true;
    // 10. The share of the target time used so far, in percent.
    usedPercent_ = static_cast<int64_t>(Srch.ThinkClock.Elapsed()) * 100 / Srch.TargetTime;
    // 11. Early in the time: is the best move far ahead of all others?
    if (usedPercent_ < 5 && score_ > Srch.QuickMoveThreshold && ControlType() != TimeControlType::ExactTime && lines_ == 1)
        VerifyQuickMove();
    // 12. Stopped during the verification.
    if (Stopped()) return true;
    // 13. A completed iteration: the think may stop at once from now on.
    Store(Srch.MayStop, 1);
    // 14. Weigh the share used by a quick move and falling or bad scores.
    AdjustUsedShare();
    // 15. This iteration's score is the one to compare with.
    Srch.PreviousScore = score_;
    // 16. Enough time used: stop, unless pondering or on the exact clock.
    if (usedPercent_ >= 60) {
        Store(Srch.BudgetSpent, 1);
        if (Load(Srch.ThinkMode) != ThinkModeValue::Pondering && ControlType() != TimeControlType::ExactTime) return true;
    }
    // 17. One to three units deeper.
    NextDepth();
    // 18. Remember the score; the root's stack and generator start afresh.
    previousIterationScore_ = score_;
    Brd.RootNode.pendingTop = Brd.RootNode.pending;
    Brd.RootNode.genCursor = &Brd.RootNode.sideInfo->head;
    return false;
}

// Step 8 of ThinkRun::Iterate.
void ThinkRun::SearchFurtherLines() {
    int32_t previousLineScore = score_;
    while (Srch.LinesDone < lines_ && !Stopped() && Brd.RootNode.movesSearched > 1) {
        KillerPair killers;
        LineBuffer line;
        const int32_t s = SearchRoot(previousLineScore + 10, RootFloor(), killers.moves, line.moves,
                                     &excluded_[excludedTop_]);
        if (line.moves[0] != NullMove && Srch.LineReportHook != nullptr)
            Srch.LineReportHook(Srch.IterationDepth, s, line.moves, 0);
        Srch.LinesDone += 1;
        excluded_[++excludedTop_] = line.moves[0];
        previousLineScore = s;
    }
}

// Step 9 of ThinkRun::Iterate.
bool ThinkRun::IsDecided() const {
    if (ControlType() == TimeControlType::FixedDepth) return true;
    if (BestMove() == NullMove && RootFloor() == -MaxScore) return true;
    if (score_ >= MateBound) return true;
    if (Srch.IterationDepth > MaxIterationDepth) return true;
    return moveCount_ == 1 && score_ > Srch.QuickMoveThreshold;
}

// Step 11 of ThinkRun::Iterate.
void ThinkRun::VerifyQuickMove() {
    // 11.1 The verification reports nothing.
    const LineReportFunction savedReportHook = Srch.LineReportHook;
    Srch.LineReportHook = nullptr;
    // 11.2 Every other move, searched with a narrow window below the best score.
    KillerPair killers;
    LineBuffer spareLine;
    const Move bestOnly[2] = {NullMove, BestMove()};
    const int32_t u = SearchRoot(score_ - 70, score_ - 151, killers.moves, spareLine.moves, &bestOnly[1]);
    Srch.LineReportHook = savedReportHook;
    // 11.3 The verified move; is it a recapture of the last game move's capture?
    verifiedMove_ = BestMove();
    const PieceNode* captured = Brd.RootNode.captured;
    const bool recapture = captured != EmptyNode && ToSquareOf(BestMove()) == captured->square - 8;
    // 11.4 The further ahead, the sooner the move is played.
    const int32_t lead = score_ - u;
    if (lead >= 150) {
        Srch.QuickMoveFactor = recapture ? 50 : 30;
        verifiedThreshold_ = u + 150;
    } else if (lead >= 71) {
        Srch.QuickMoveFactor = recapture ? 30 : 20;
        verifiedThreshold_ = u + 71;
    } else {
        Srch.QuickMoveFactor = 10;
    }
}

// Step 14 of ThinkRun::Iterate.
void ThinkRun::AdjustUsedShare() {
    const bool perMoveType = ControlType() == TimeControlType::AverageTime || ControlType() == TimeControlType::ExactTime;
    if (BestMove() == verifiedMove_ && Srch.QuickMoveFactor != 10 && score_ >= verifiedThreshold_)
        usedPercent_ = usedPercent_ * Srch.QuickMoveFactor / 10;
    if (score_ + 15 < Srch.PreviousScore && !perMoveType) usedPercent_ = usedPercent_ / 2;
    if (score_ < -50 && !perMoveType) usedPercent_ = usedPercent_ * 3 / 4;
}

// Step 17 of ThinkRun::Iterate.
void ThinkRun::NextDepth() {
    const int32_t oldDepth = Srch.IterationDepth;
    Srch.IterationDepth += 1;
    if (usedPercent_ < 35) Srch.IterationDepth += 1;
    if (usedPercent_ < 4 && (hashDepth_ < oldDepth || hashDepth_ > oldDepth + 2)) Srch.IterationDepth += 1;
}

int ThinkRun::Finish() {
    // E1. A single-line think reports its best line once more at the end.
    if (lines_ == 1 && Srch.LineReportHook != nullptr && BestMove() != NullMove)
        Srch.LineReportHook(Srch.IterationDepth, score_, bestLine_.moves, 0);
    // E2. Take the game history out of the table again.
    EndSearchPass();
    // E3. The probe hook as it was.
    Srch.BoardProbeHook = savedProbeHook_;
    // E4. Cancel the host's timer.
    return Srch.TimerHook != nullptr ? Srch.TimerHook(0, 0) : 0;
}

}  // namespace

int Think(int linesWanted, int mode) {
    ThinkRun run(linesWanted, mode);
    run.Prepare();
    while (!run.Iterate()) {
    }
    return run.Finish();
}

}  // namespace vigil
