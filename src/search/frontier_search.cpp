#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/board.h"
#include "board/geometry.h"
#include "eval/eval_state.h"
#include "search/capture_search.h"
#include "search/search.h"
#include "search/child_threats.h"
#include "search/search_helpers.h"
#include "search/threat_search.h"

namespace vigil {

namespace {


// The state of one FrontierSearch call that the per-move steps share.
struct FrontierCall {
    SearchNode& node;
    int depth;
    int alpha;
    bool researching;
    Move threatCarry;
};

bool IsPromotionThreat(const PieceNode* piece, Square target) {
    if (piece->type != PawnType) return false;
    return piece->colour > 0 ? target >= 0x70 : target < 0x10;
}

// The carried threat is dropped when the move defused it, or
// found anew for the threatening piece.
void UpdateCarriedThreat(SearchContext& cx, FrontierCall& call, SearchNode& child, Square to) {
    call.threatCarry =
        CarriedThreatAfter(cx, call.node, child, call.threatCarry, to, call.depth >= 1, ThreatsAboveOwnClass);
    child.SetHint(call.threatCarry);
}

// Grading: what the move threatens (only a check counts while a
// threat is left unanswered), or the threat still pending from the hint.
void GradeChildThreat(SearchContext& cx, FrontierCall& call, SearchNode& child, Move move) {
    SearchNode& node = call.node;
    child.threatGrade = 0;
    const Move threat =
        RecordChildThreat(cx, node, child, move, IsCarried(call.threatCarry) ? ThreatsOnKing : ThreatsAboveOwnClass);
    if (threat == NullMove) return;
    if (!(node.nodeFlags & NodeFlag::ThreatIgnored) && child.threatTarget->type != KingType &&
        !IsPromotionThreat(cx.board.Board[FromSquareOf(threat)], ToSquareOf(threat))) {
        child.threatGrade = 4;
        return;
    }
    GradeByGain(cx, child, threat, call.alpha, call.researching);
}

// A null-move test in threat-related nodes, else the grading.
void FindChildThreat(SearchContext& cx, FrontierCall& call, SearchNode& child, Move move) {
    SearchNode& node = call.node;
    if (!(node.nodeFlags & NodeFlag::ReducedTactical) && NeedsNullMoveTest(node, move))
        ThreatSearch(cx, child, call.alpha, 0);
    else
        GradeChildThreat(cx, call, child, move);
}

// A move that leaves the threat unanswered but checks is
// extended (on a re-search) or reduced; one that counter-attacks otherwise
// restores the opponent's capture allowance.
void CounterThreat(SearchContext& cx, FrontierCall& call, SearchNode& child, Move move, int& childDepth) {
    SearchNode& node = call.node;
    if (!IsCounterThreat(cx, node, child, move)) return;
    if (HasKingThreat(child)) {
        child.nodeFlags |= NodeFlag::ThreatIgnored;
        const bool parentExtended = node.parent != nullptr && (node.parent->nodeFlags & NodeFlag::Extended);
        if ((node.nodeFlags & NodeFlag::Extended) || node.threatGrade == 4 || parentExtended) return;
        if (call.researching) {
            child.nodeFlags |= NodeFlag::Extended;
            childDepth = call.depth;
        } else {
            child.nodeFlags |= NodeFlag::ReducedTactical | NodeFlag::NullWindow;
        }
    } else {
        child.lineFlags |= LineFlag::CaptureAllowances;
        child.lineFlags &= node.sideInfo->lineFlagMask;
    }
}

// An evasion that does not take the checking piece is tried with
// a null window, and on a re-search one unit deeper.
void EvasionExtension(SearchContext& cx, FrontierCall& call, SearchNode& child, Square to, int& childDepth, int& childAlpha,
                      bool inCheck) {
    SearchNode& node = call.node;
    if (!inCheck) return;
    if (cx.eval.BothKingsActive ? call.depth != 1 : (node.lineFlags & LineFlag::NoFrontierEvasion) != 0) return;
    if (node.nodeFlags & (NodeFlag::ThreatIgnored | NodeFlag::Extended)) return;
    if (to == node.threatFrom) return;
    if (call.researching) {
        child.nodeFlags |= NodeFlag::Extended;
        if (call.depth <= 0) child.lineFlags |= LineFlag::NoFrontierEvasion;
        childDepth = 1;
        childAlpha = std::max(childAlpha, child.staticScore);
    } else {
        child.nodeFlags |= NodeFlag::NullWindow;
    }
}

}  // namespace

int FrontierSearch(SearchContext& cx, SearchNode& node, int depth, int beta, int alpha, Move* killers, Move* childKillers,
                   Move* line) {
    if (node.ply >= MaxPly) return node.staticScore;
    // Futility margin; none at depth 1 in a node that left a threat unanswered.
    if (depth >= 1 && (node.nodeFlags & NodeFlag::ThreatIgnored) && !(node.nodeFlags & NodeFlag::ReducedTactical))
        node.futilityMargin = -MaxScore;
    else
        node.futilityMargin = cx.eval.FutilityBase + alpha - node.staticScore;
    // Seed the stack.
    SeedMoves(cx, node, killers, true);
    // Loop set-up.
    TriedList tried;
    bool collecting = true;
    // The moves searched, counted in a local while the loop runs.
    int searched = 0;
    const bool inCheck = HasKingThreat(node);
    SearchNode child;
    Move grandchildKillers[2] = {NullMove, NullMove};
    child.threatGrade = 0;
    Move childLine[LineLength];
    FrontierCall call{node, depth, alpha, false, NullMove};
    // Fetch; the tactical filter, futility (at depth 1 checks are
    // exempt) and duplicates. A piece other than a pawn checks only from a
    // square in its reach of the enemy king on an empty board; the board's
    // king does not move while the loop runs.
    const Square enemyKing = cx.board.KingNodeOf(node.otherSide)->square;
    const auto givesCheck = [&cx, enemyKing](const PieceNode* mover, Square to) {
        if (mover->type != PawnType && (AttackBits(enemyKing - to) & mover->attackBit) == 0) return false;
        return FindThreat(cx, to, mover, ThreatsOnKing) != NoSquare;
    };
    const auto isFutile = [&cx, &node, depth, &givesCheck](const PieceNode* mover, Square from, Square to) {
        return (depth <= 0 || node.futilityMargin >= FutilityFloor) && GainIsFutile(cx, node, mover, from, to) &&
               !(depth >= 1 && givesCheck(mover, to));
    };
    LoopMove m;
    while (NextLoopMove<true>(cx, node, tried, collecting, NextMove, isFutile, &searched, m)) {
        const Move move = m.move;
        const Square to = m.to;
        const int moverType = m.mover->type;
        // Threat carry and the in-check filter.
        if (!CarryThreat(cx, node, m, inCheck, call.threatCarry)) continue;
        // Play the move.
        call.researching = false;
        int childScore;
        for (;;) {
            MakeMove(cx, node, move, child);
            childLine[0] = NullMove;
            int childDepth = 0;
            if (child.lineFlags & LineFlag::Decided) {
                // Result known.
                childScore = child.staticScore;
            } else {
                // Carried threat, and the child's hint.
                UpdateCarriedThreat(cx, call, child, to);
                // Threat of the child.
                if (depth >= 1) FindChildThreat(cx, call, child, move);
                // Counter-threat.
                CounterThreat(cx, call, child, move, childDepth);
                // Window, with the draw cap for a mover that cannot win.
                const int childBeta = -alpha;
                int childAlpha = -beta;
                if (ApplyDrawCap(node, child, beta, alpha, true, childAlpha) == DrawCap::Settled) {
                    childScore = 0;
                } else {
                    // Evasion extension.
                    EvasionExtension(cx, call, child, to, childDepth, childAlpha, inCheck);
                    // Null window.
                    if (child.nodeFlags & NodeFlag::NullWindow) childAlpha = -alpha - 1;
                    // Search the child.
                    const bool followThreat = HasThreat(child) && child.threatGrade <= 2;
                    if (childDepth > 0 || followThreat) {
                        if (followThreat) child.lineFlags |= LineFlag::HintFullCaptures;
                        childScore = FrontierSearch(cx, child, childDepth, childBeta, childAlpha, childKillers, grandchildKillers, childLine);
                    } else {
                        childScore = CaptureSearch(cx, child, childBeta, childAlpha, childKillers, grandchildKillers, childLine);
                    }
                }
            }
            // Result; a null-window search that beat alpha is repeated in full.
            UnmakeMove(cx, child);
            if (-childScore > alpha && (child.nodeFlags & NodeFlag::NullWindow)) {
                call.researching = true;
                continue;
            }
            break;
        }
        const int score = -childScore;
        if (score <= alpha) {
            if (childScore < MaxScore) searched += 1;
            continue;
        }
        RememberBetterMove(node, killers, move, node.parent != nullptr && to == DecodeToSquare(node.lastTo), moverType);
        line[0] = move;
        line[1] = NullMove;
        alpha = score;
        call.alpha = alpha;
        if (score >= beta) return score;
        AppendChildLine(line, childLine);
        if (node.futilityMargin != -MaxScore) node.futilityMargin = cx.eval.FutilityBase + score - node.staticScore;
        if (childScore < MaxScore) searched += 1;
    }
    // No more moves: mate or stalemate unless something was searched.
    if (node.nodeFlags & NodeFlag::ReducedTactical) return alpha;
    if (alpha == -MaxScore || searched == 0)
        return IsAttacked(cx, node, cx.board.KingNodeOf(node.side)->square) ? MatedScoreAt(node) : 0;
    return alpha;
}

}  // namespace vigil
