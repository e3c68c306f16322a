#include "board/attacks.h"
#include "board/board.h"
#include "eval/eval_state.h"
#include "eval/evaluate.h"
#include "search/hooks.h"
#include "search/limits.h"
#include "search/options.h"
#include "search/capture_search.h"
#include "search/search_call.h"
#include "search/child_threats.h"
#include "search/search_helpers.h"
#include "search/search_state.h"
#include "search/threat_search.h"

namespace vigil {

namespace {

constexpr int32_t KingWalkMaterial = 2400;
// The longest win or loss, in moves, that still scores with the right sign.
constexpr int MaxHostDistance = 4999;

// The host's endgame database scores the child: 0 for a draw, a win in n
// moves 9999 - 2n, a loss in n moves -10000 + 2n.
bool AskHost(SearchContext& cx, SearchCall& call, int& childScore) {
    SearchNode& node = call.node;
    SearchNode& child = call.child;
    if (IsAttacked(cx, node, cx.board.KingNodeOf(node.side)->square)) {
        childScore = MaxScore;
        return true;
    }
    Square epArg = 0;
    if (child.nodeFlags & NodeFlag::EnPassant) {
        const PieceKind* pawn = child.side > 0 ? cx.board.WhitePawnKind() : cx.board.BlackPawnKind();
        const int behind = -16 * child.side;
        if (cx.board.Board[child.epSquare + behind + 1]->kind == pawn || cx.board.Board[child.epSquare + behind - 1]->kind == pawn)
            epArg = child.epSquare;
    }
    int distance = 0;
    if (cx.engine->BoardProbeHook(cx, child.side, epArg, &distance) != 1) return false;
    // A distance beyond any real endgame would turn a win into a loss (or
    // overflow); such an answer counts as not known.
    if (distance > MaxHostDistance || distance < -MaxHostDistance) return false;
    if (distance == 0) childScore = 0;
    else if (distance > 0) childScore = MaxScore - 2 * distance;
    else childScore = -10000 - 2 * distance;
    return true;
}

// Which children get a full evaluation of their own.
bool NeedsFullEvaluation(SearchContext& cx, const SearchCall& call, Move move) {
    const SearchNode& node = call.node;
    const SearchNode& child = call.child;
    const Square to = ToSquareOf(move);
    const int type = call.moverType;
    if (call.childBaseDepth() >= 6) {
        const bool telling = type == PawnType || child.captured != cx.board.EmptyNode() ||
                             (child.nodeFlags & NodeFlag::Special) ||
                             (type == KingType && (child.lineFlags & LineFlag::KingMoveReevaluates)) ||
                             (!cx.eval.BothKingsActive && (type == KnightType || type == BishopType) &&
                              (node.sideInfo->squareFlags[to] & SquareFlag::PawnProtected));
        if (telling && (cx.board.NonPawnMaterial != 0 || call.childBaseDepth() > 7)) return true;
    }
    const bool recapture = node.captured != cx.board.EmptyNode() && child.captured != cx.board.EmptyNode() && to == DecodeToSquare(node.lastTo);
    return recapture || child.captured->type == QueenType;
}

// Host judgement and the full evaluation.
bool DeepNodeServices(SearchContext& cx, SearchCall& call, Move move, int& childScore) {
    // Host judgement.
    if (cx.engine->BoardProbeHook != nullptr && cx.board.PieceTotal <= cx.engine->ProbePieceLimit && AskHost(cx, call, childScore)) return true;
    // Full evaluation of telling children; otherwise fresh tables.
    if (NeedsFullEvaluation(cx, call, move)) {
        Evaluate(cx, call.child);
        cx.search.TablesStale = 0;
        call.fullEvalDone = true;
    } else if (cx.search.TablesStale) {
        ReevaluateLine(cx, call.child);
    }
    return false;
}

// The node's threat stays with the child unless the move defused it.
void CheckCarriedThreat(SearchContext& cx, SearchCall& call, Move move) {
    const int limit = call.childBaseDepth() > 1 ? ThreatsOnPieces : ThreatsAboveOwnClass;
    call.threatCarry = CarriedThreatAfter(cx, call.node, call.child, call.threatCarry, ToSquareOf(move), true, limit);
}

// Seed the refuted child with the refutation (and the hint).
void SeedRefutation(SearchCall& call, Move refutation, const PieceNode* mover) {
    SearchNode& node = call.node;
    SearchNode& child = call.child;
    if (!HasHint(child)) {
        if (HasThreat(node) && mover == node.threatTarget)
            child.SetHint(refutation);
        else
            child.Push(refutation);
        return;
    }
    if ((node.nodeFlags & NodeFlag::MateThreat) || node.threatTarget->score >= mover->score) {
        child.Push(refutation);
        return;
    }
    child.Push(child.hint());
    child.nodeFlags |= NodeFlag::HintPushed;
    child.Push(refutation);
}

// Does the opponent win material on the moved piece at once?
bool RefutationTest(SearchContext& cx, SearchCall& call, Move move, int& childScore) {
    SearchNode& node = call.node;
    SearchNode& child = call.child;
    const int e = std::max(50 - node.staticScore, child.staticScore);
    Move refutation = NullMove;
    ExchangeSearch(cx, child, e + 1, e, &refutation);
    child.pendingTop = child.pending;
    child.genCursor = &child.sideInfo->head;
    if (!IsMove(refutation)) return false;
    if (call.moverType == KingType) {
        childScore = MaxScore;
        return true;
    }
    if ((node.nodeFlags & NodeFlag::NullWindow) && move != node.hint() && move != call.bestMove) {
        childScore = MaxScore - 1;
        return true;
    }
    if (cx.engine->CurrentOptions.noTacticalReduction == 0) child.nodeFlags |= NodeFlag::ReducedTactical | NodeFlag::NullWindow;
    SeedRefutation(call, refutation, cx.board.Board[ToSquareOf(move)]);
    return false;
}

// Grading: what the moved piece threatens, or the threat still
// pending from the node's hint; a threat that cannot lift the score to the
// lower estimate gets a null window.
void GradeChildThreat(SearchContext& cx, SearchCall& call, Move move) {
    SearchNode& node = call.node;
    SearchNode& child = call.child;
    child.threatGrade = 0;
    const Move threat =
        RecordChildThreat(cx, node, child, move, call.childBaseDepth() > 2 ? ThreatsOnPieces : ThreatsAboveOwnClass);
    if (threat == NullMove) {
        if (call.childBaseDepth() > 2 && !IsReducedTactical(node)) child.nodeFlags |= NodeFlag::NullWindow;
        return;
    }
    if (!cx.eval.BothKingsActive && child.threatTarget->type == PawnType) child.threatGrade = 2;
    GradeByGain(cx, child, threat, call.lowerEstimate, call.researching);
}

// A null-move threat search, or the cheap grading.
void FindChildThreat(SearchContext& cx, SearchCall& call, Move move) {
    SearchNode& node = call.node;
    SearchNode& child = call.child;
    const SearchNode* parent = node.parent;
    if (call.childBaseDepth() <= 1 && !NeedsNullMoveTest(node, move)) {
        GradeChildThreat(cx, call, move);
        return;
    }
    const bool grade = IsReducedTactical(node) || (HasHint(child) && child.captured == cx.board.EmptyNode() &&
                                                   call.childBaseDepth() <= 5 && !call.researching);
    if (grade) {
        GradeChildThreat(cx, call, move);
        return;
    }
    const bool parentMateThreat = parent != nullptr && (parent->nodeFlags & NodeFlag::MateThreat);
    const int d = (call.childBaseDepth() > 4 || ((node.nodeFlags & NodeFlag::ThreatIgnored) && parentMateThreat)) ? 1 : 0;
    ThreatSearch(cx, child, call.lowerEstimate, d);
}

// A move that leaves the node's threat standing but threatens or
// captures in turn.
// Returns the child's depth.
int CounterThreat(SearchContext& cx, SearchCall& call, Move move, int childDepth) {
    SearchNode& node = call.node;
    SearchNode& child = call.child;
    if (!IsCounterThreat(cx, node, child, move)) return childDepth;
    child.nodeFlags |= NodeFlag::ThreatIgnored;
    if (node.threatGrade == 4 || call.depth <= childDepth) return childDepth;
    if (call.researching && (call.savedChildFlags & NodeFlag::ThreatIgnored)) {
        if ((node.nodeFlags & NodeFlag::Extended) == 0) {
            child.nodeFlags |= NodeFlag::Extended;
            return call.depth;
        }
    } else {
        child.nodeFlags |= NodeFlag::ReducedTactical | NodeFlag::NullWindow;
    }
    return childDepth;
}

bool IsQuietForDepth(SearchContext& cx, const SearchCall& call, Move move) {
    const SearchNode& node = call.node;
    const SearchNode& child = call.child;
    if (child.captured != cx.board.EmptyNode()) return false;
    if (HasThreat(child) && child.threatGrade <= 2) return false;
    if (call.moverType == PawnType && (node.sideInfo->squareFlags[ToSquareOf(move)] & SquareFlag::PassedAdvanced) &&
        cx.board.NonPawnMaterial < MiddlegameMaterial)
        return false;
    if (HasThreat(node) && node.threatGrade < 2 && (!HasHint(child) || call.researching)) return false;
    return true;
}

// A quiet move costs a second unit, and a third when it neither
// raises the mover's score nor leaves it far above alpha.
int ReduceQuietMove(SearchContext& cx, SearchCall& call, Move move, int childDepth) {
    SearchNode& node = call.node;
    SearchNode& child = call.child;
    // The second unit.
    childDepth -= 1;
    if (call.researching) return childDepth;
    if (HasHint(child) && node.threatGrade < 2) {
        if (!IsReducedTactical(child)) child.nodeFlags |= NodeFlag::NoAutoRecapture;
        child.nodeFlags |= NodeFlag::ReducedTactical | NodeFlag::NullWindow;
    }
    // One more unit.
    if (childDepth + 3 <= call.depth) return childDepth;
    const bool noThreatFound = (child.nodeFlags & NodeFlag::NoThreatFound) != 0;
    const bool idle = childDepth > (noThreatFound ? 0 : 1) && child.staticScore >= cx.board.SideToMoveBonus - node.staticScore &&
                      child.staticScore >= -10 - call.alpha;
    const bool hopeless = childDepth > 1 && noThreatFound && child.staticScore > 40 - call.alpha && cx.board.NonPawnMaterial != 0;
    const bool kingWalk = call.moverType == KingType && !IsCastlingMove(move, call.moverType) &&
                          cx.board.NonPawnMaterial >= KingWalkMaterial;
    if (idle || hopeless || kingWalk) {
        child.nodeFlags |= NodeFlag::NullWindow;
        childDepth -= 1;
    }
    return childDepth;
}

// Extensions and reductions, in this order. Returns the child's depth.
int AdjustedChildDepth(SearchContext& cx, SearchCall& call, Move move) {
    SearchNode& node = call.node;
    SearchNode& child = call.child;
    int childDepth = call.childBaseDepth();
    // Checks, mate threats and promotion threats.
    if (!(node.nodeFlags & NodeFlag::Extended) &&
        ((child.nodeFlags & (NodeFlag::MateThreat | NodeFlag::PromotionThreat)) || HasKingThreat(child))) {
        childDepth += 1;
        child.nodeFlags |= NodeFlag::Extended;
    }
    // Reduced tactical children lose a unit.
    if (IsReducedTactical(child)) {
        childDepth -= 1;
        child.nodeFlags &= ~NodeFlag::Extended;
    }
    // Counter-threats.
    childDepth = CounterThreat(cx, call, move, childDepth);
    // Recaptures at the root keep the full depth.
    if (IsRoot(node) && !IsReducedTactical(child) && ToSquareOf(move) == DecodeToSquare(node.lastTo))
        childDepth = call.depth;
    // Quiet moves.
    if (IsQuietForDepth(cx, call, move)) {
        childDepth = ReduceQuietMove(cx, call, move, childDepth);
    } else if (childDepth > 1 && !HasThreat(child) && child.staticScore > 40 - call.alpha) {
        // Captures, threats and advanced pawns that leave the mover far below alpha.
        if (cx.board.NonPawnMaterial != 0 && !call.researching) {
            childDepth -= 1;
            child.nodeFlags &= ~NodeFlag::Extended;
            child.nodeFlags |= NodeFlag::NullWindow;
        }
    }
    // Single-pawn endings.
    if ((cx.board.NonPawnMaterial == 0 || cx.board.NonPawnMaterial == cx.board.WhiteBishopKind()->baseValue) &&
        (cx.board.WhitePawnKind()->onBoard == 1 || cx.board.BlackPawnKind()->onBoard == 1))
        PawnEndingDraws(cx, child);
    return childDepth;
}

}  // namespace

bool SelectChild(SearchContext& cx, SearchCall& call, Move move, int& childScore, int& childDepth) {
    // Deep-node services.
    if (call.childBaseDepth() >= 5 && DeepNodeServices(cx, call, move, childScore)) return true;
    // The carried threat.
    CheckCarriedThreat(cx, call, move);
    // The child's hint.
    call.child.SetHint(call.threatCarry);
    // Refutation test.
    if (call.childBaseDepth() >= 2 && !call.researching && RefutationTest(cx, call, move, childScore)) return true;
    // Threat of the child.
    FindChildThreat(cx, call, move);
    // Extensions and reductions.
    childDepth = AdjustedChildDepth(cx, call, move);
    return false;
}

}  // namespace vigil
