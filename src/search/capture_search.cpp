#include "search/capture_search.h"

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/board.h"
#include "search/search.h"
#include "search/search_helpers.h"

namespace vigil {

namespace {

// ExchangeSearch gives up when taking the victim leaves the side to move
// this far below alpha.
constexpr int ExchangeFutility = 40;

// Seeds the node's stack for CaptureSearch; the last push is tried first.
void SeedCaptures(SearchContext& cx, SearchNode& node, const Move* killers) {
    // Capturing killers only.
    if (IsMove(killers[0])) {
        if (IsMove(killers[1]) && cx.board.Board[ToSquareOf(killers[1])] != cx.board.EmptyNode() && !HasHint(node))
            PushCandidate(cx, node, killers[1]);
        if (cx.board.Board[ToSquareOf(killers[0])] != cx.board.EmptyNode()) PushCandidate(cx, node, killers[0]);
    }
    // A pawn takes the piece that just moved, or the remembered reply there.
    const Square last = DecodeToSquare(node.lastTo);
    PushPawnCaptureOn(cx, node, last);
    // A pawn takes the threatening piece.
    if (HasThreat(node) && node.threatFrom != last) PushPawnCaptureOn(cx, node, node.threatFrom);
    // The inherited hint.
    if (HasHint(node)) node.Push(node.hint());
}

// The child's score when the capture gets a full capture search (allowance
// left): a capture that creates a fresh threat is answered only by
// recaptures on its square.
int FullCaptureChild(SearchContext& cx, SearchNode& node, SearchNode& child, Move move, bool capturesOnTarget, int alpha,
                     int childAlpha, Move* childKillers, Move* grandchildKillers, Move* childLine) {
    const Square from = FromSquareOf(move);
    const Square to = ToSquareOf(move);
    // A capture that leaves the node's threat standing carries it along.
    if (HasThreat(node) && to != node.threatFrom && from != node.threatTo && capturesOnTarget) {
        child.SetHint(node.threat());
        if (node.threatTarget->type == KingType) return MaxScore;
    }
    // What the capturing piece threatens now.
    const Square t = FindThreat(cx, to, cx.board.Board[to], HasHint(child) ? ThreatsOnKing : ThreatsAboveOwnClass);
    // Full capture search, or only the exchange on this square.
    if (t == NoSquare || (HasHint(child) && (cx.board.Board[t]->type != KingType || node.threatTarget->type == KingType)))
        return CaptureSearch(cx, child, -alpha, childAlpha, childKillers, grandchildKillers, childLine);
    return ExchangeSearch(cx, child, -alpha, childAlpha, nullptr);
}

}  // namespace

int CaptureSearch(SearchContext& cx, SearchNode& node, int beta, int alpha, Move* killers, Move* childKillers, Move* line) {
    if (node.ply >= MaxPly) return node.staticScore;
    // Stand pat.
    if (node.staticScore > alpha) {
        if (node.staticScore >= beta) return node.staticScore;
        alpha = node.staticScore;
    }
    node.futilityMargin = cx.eval.FutilityBase + alpha - node.staticScore;
    // Seed the stack.
    SeedCaptures(cx, node, killers);
    // The move loop.
    TriedList tried;
    bool collecting = true;
    SearchNode child;
    Move grandchildKillers[2] = {NullMove, NullMove};
    Move childLine[LineLength];
    // Fetch; futility and duplicates.
    const auto isFutile = [&cx, &node](const PieceNode* mover, Square from, Square to) {
        return GainIsFutile(cx, node, mover, from, to);
    };
    LoopMove m;
    for (;;) {
        if (!NextLoopMove<false>(cx, node, tried, collecting, NextCapture, isFutile, nullptr, m)) return alpha;
        const Move move = m.move;
        const Square to = m.to;
        // Play it.
        const bool capturesOnTarget = cx.board.Board[to] != cx.board.EmptyNode();
        const int moverType = m.mover->type;
        MakeMove(cx, node, move, child);
        childLine[0] = NullMove;
        int childScore;
        if (child.lineFlags & LineFlag::Decided) {
            childScore = child.staticScore;
        } else {
            // Draw cap for a mover that cannot win.
            int childAlpha = -beta;
            if (ApplyDrawCap(node, child, beta, alpha, false, childAlpha) == DrawCap::Settled) {
                childScore = 0;
            } else {
                // The mover's allowance is spent; full treatment while one is left.
                child.lineFlags &= node.sideInfo->lineFlagMask;
                if ((child.lineFlags & LineFlag::CaptureAllowances) &&
                    (move != node.hint() || (node.lineFlags & LineFlag::HintFullCaptures)))
                    childScore = FullCaptureChild(cx, node, child, move, capturesOnTarget, alpha, childAlpha, childKillers,
                                                  grandchildKillers, childLine);
                else
                    childScore = ExchangeSearch(cx, child, -alpha, childAlpha, nullptr);
            }
        }
        // Result.
        UnmakeMove(cx, child);
        const int score = -childScore;
        if (score <= alpha) continue;
        RememberBetterMove(node, killers, move, to == DecodeToSquare(node.lastTo), moverType);
        line[0] = move;
        line[1] = NullMove;
        alpha = score;
        if (score >= beta) return score;
        node.futilityMargin = cx.eval.FutilityBase + score - node.staticScore;
    }
}

int ExchangeSearch(SearchContext& cx, SearchNode& node, int beta, int alpha, Move* out) {
    if (node.ply >= MaxPly) return node.staticScore;
    // Stand pat.
    if (node.staticScore > alpha) {
        if (node.staticScore >= beta) return node.staticScore;
        alpha = node.staticScore;
    }
    // The square of the last move and its piece.
    const Square s = DecodeToSquare(node.lastTo);
    const PieceNode* victim = cx.board.Board[s];
    // Futility: the victim cannot bring the side to move near alpha.
    if (cx.board.SideToMoveBonus + alpha - victim->score - node.staticScore >= ExchangeFutility) return alpha;
    // The attackers after the cursor, cheapest first. Each capture is
    //    taken back before the next attacker is asked for, so the board is
    //    the same at every call and the attackers are found once.
    SearchNode child;
    AttackerList attackers(cx, s, node.genCursor);
    Square attacker = attackers.Next();
    // Each attacker takes, answered by the same search.
    while (attacker != NoSquare) {
        node.genCursor = cx.board.Board[attacker];
        const Move move = MakeMoveValue(attacker, s);
        MakeMove(cx, node, move, child);
        const int childScore = (child.lineFlags & LineFlag::Decided) ? child.staticScore
                                                                     : ExchangeSearch(cx, child, -alpha, -beta, nullptr);
        UnmakeMove(cx, child);
        const int score = -childScore;
        if (score > alpha) {
            if (out != nullptr) *out = move;
            alpha = score;
            if (score >= beta) return score;
        }
        attacker = attackers.Next();
    }
    // No attacker left.
    return alpha;
}

bool ThreatStillWorks(SearchContext& cx, SearchNode& child, Move threat) {
    // The square of the move just made, and the lines to the threat's target.
    const Square c = DecodeToSquare(child.lastTo);
    const int bits = AttackBits(ToSquareOf(threat) - c);
    // Neither the moved nor the captured piece bears on the target: unchanged.
    if ((cx.board.Board[c]->attackBit & bits) == 0 &&
        (child.captured == cx.board.EmptyNode() || (child.captured->attackBit & bits) == 0))
        return true;
    // Play the threat and see whether recapturing pays.
    SearchNode local;
    MakeMove(cx, child, threat, local);
    const int e = std::max(-child.staticScore, local.staticScore);
    const int f = ExchangeSearch(cx, local, e + 1, e, nullptr);
    UnmakeMove(cx, local);
    return f <= e;
}

}  // namespace vigil
