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

constexpr int32_t CaptureAllowances = LineFlag::WhiteCaptureAllowance | LineFlag::BlackCaptureAllowance;
// ExchangeSearch gives up when taking the victim leaves the side to move
// this far below alpha.
constexpr int ExchangeFutility = 40;

// Seeds the node's stack for CaptureSearch; the last push is tried first.
void SeedCaptures(SearchNode& node, const Move* killers) {
    // 1. Capturing killers only.
    if (IsMove(killers[0])) {
        if (IsMove(killers[1]) && Board[ToSquareOf(killers[1])] != EmptyNode && !HasHint(node))
            PushCandidate(node, killers[1]);
        if (Board[ToSquareOf(killers[0])] != EmptyNode) PushCandidate(node, killers[0]);
    }
    // 2. A pawn takes the piece that just moved, or the remembered reply there.
    const Square last = DecodeToSquare(node.lastTo);
    PushPawnCaptureOn(node, last);
    // 3. A pawn takes the threatening piece.
    if (HasThreat(node) && node.threatFrom != last) PushPawnCaptureOn(node, node.threatFrom);
    // 4. The inherited hint.
    if (HasHint(node)) node.Push(node.hint());
}

// The child's score when the capture gets a full capture search (allowance
// left): a capture that creates a fresh threat is answered only by
// recaptures on its square.
int FullCaptureChild(SearchNode& node, SearchNode& child, Move move, bool capturesOnTarget, int alpha,
                     int childAlpha, Move* childLine) {
    const Square from = FromSquareOf(move);
    const Square to = ToSquareOf(move);
    // 1. A capture that leaves the node's threat standing carries it along.
    if (HasThreat(node) && to != node.threatFrom && from != node.threatTo && capturesOnTarget) {
        child.SetHint(node.threat());
        if (node.threatTarget->type == KingType) return MaxScore;
    }
    // 2. What the capturing piece threatens now.
    const Square t = FindThreat(to, Board[to], HasHint(child) ? ThreatsOnKing : ThreatsAboveOwnClass);
    // 3. Full capture search, or only the exchange on this square.
    if (t == NoSquare || (HasHint(child) && (Board[t]->type != KingType || node.threatTarget->type == KingType)))
        return CaptureSearch(child, -alpha, childAlpha, node.killers, childLine);
    return ExchangeSearch(child, -alpha, childAlpha, nullptr);
}

}  // namespace

int CaptureSearch(SearchNode& node, int beta, int alpha, Move* killers, Move* line) {
    if (node.ply >= MaxPly) return node.staticScore;
    // 1. Stand pat.
    if (node.staticScore > alpha) {
        if (node.staticScore >= beta) return node.staticScore;
        alpha = node.staticScore;
    }
    node.futilityMargin = Brd.FutilityBase + alpha - node.staticScore;
    // 2. Seed the stack.
    SeedCaptures(node, killers);
    // 3. The move loop.
    TriedList tried;
    bool collecting = true;
    SearchNode child;
    child.killers[0] = child.killers[1] = NullMove;
    Move childLine[LineLength];
    // 3.1-3.3 Fetch; futility and duplicates.
    const auto isFutile = [&node](const PieceNode* mover, Square from, Square to) {
        return GainIsFutile(node, mover, from, to);
    };
    LoopMove m;
    for (;;) {
        if (!NextLoopMove<false>(node, tried, collecting, NextCapture, isFutile, nullptr, m)) return alpha;
        const Move move = m.move;
        const Square to = m.to;
        // 3.4 Play it.
        const bool capturesOnTarget = Board[to] != EmptyNode;
        const int moverType = m.mover->type;
        MakeMove(node, move, child);
        childLine[0] = NullMove;
        int childScore;
        if (child.lineFlags & LineFlag::Decided) {
            childScore = child.staticScore;
        } else {
            // 3.5 Draw cap for a mover that cannot win.
            int childAlpha = -beta;
            if (ApplyDrawCap(node, child, beta, alpha, false, childAlpha) == DrawCap::Settled) {
                childScore = 0;
            } else {
                // 3.6 The mover's allowance is spent; full treatment while one is left.
                child.lineFlags &= node.sideInfo->lineFlagMask;
                if ((child.lineFlags & CaptureAllowances) &&
                    (move != node.hint() || (node.lineFlags & LineFlag::HintFullCaptures)))
                    childScore = FullCaptureChild(node, child, move, capturesOnTarget, alpha, childAlpha, childLine);
                else
                    childScore = ExchangeSearch(child, -alpha, childAlpha, nullptr);
            }
        }
        // 3.8 Result.
        UnmakeMove(child);
        const int score = -childScore;
        if (score <= alpha) continue;
        RememberBetterMove(node, killers, move, to == DecodeToSquare(node.lastTo), moverType);
        line[0] = move;
        line[1] = NullMove;
        alpha = score;
        if (score >= beta) return score;
        node.futilityMargin = Brd.FutilityBase + score - node.staticScore;
    }
}

int ExchangeSearch(SearchNode& node, int beta, int alpha, Move* out) {
    if (node.ply >= MaxPly) return node.staticScore;
    // 1. Stand pat.
    if (node.staticScore > alpha) {
        if (node.staticScore >= beta) return node.staticScore;
        alpha = node.staticScore;
    }
    // 2. The square of the last move and its piece.
    const Square s = DecodeToSquare(node.lastTo);
    const PieceNode* victim = Board[s];
    // 3. Futility: the victim cannot bring the side to move near alpha.
    if (Brd.SideToMoveBonus + alpha - victim->score - node.staticScore >= ExchangeFutility) return alpha;
    // 4. The attackers after the cursor, cheapest first. Each capture is
    //    taken back before the next attacker is asked for, so the board is
    //    the same at every call and the attackers are found once.
    SearchNode child;
    child.killers[0] = NullMove;
    AttackerList attackers(s, node.genCursor);
    Square attacker = attackers.Next();
    // 5. Each attacker takes, answered by the same search.
    while (attacker != NoSquare) {
        node.genCursor = Board[attacker];
        const Move move = MakeMoveValue(attacker, s);
        MakeMove(node, move, child);
        const int childScore = (child.lineFlags & LineFlag::Decided) ? child.staticScore
                                                                     : ExchangeSearch(child, -alpha, -beta, nullptr);
        UnmakeMove(child);
        const int score = -childScore;
        if (score > alpha) {
            if (out != nullptr) *out = move;
            alpha = score;
            if (score >= beta) return score;
        }
        attacker = attackers.Next();
    }
    // 6. No attacker left.
    return alpha;
}

bool ThreatStillWorks(SearchNode& child, Move threat) {
    // 1. The square of the move just made, and the lines to the threat's target.
    const Square c = DecodeToSquare(child.lastTo);
    const int bits = AttackBits(ToSquareOf(threat) - c);
    // 2. Neither the moved nor the captured piece bears on the target: unchanged.
    if ((Board[c]->attackBit & bits) == 0 &&
        (child.captured == EmptyNode || (child.captured->attackBit & bits) == 0))
        return true;
    // 3. Play the threat and see whether recapturing pays.
    SearchNode local;
    local.killers[0] = NullMove;
    MakeMove(child, threat, local);
    const int e = std::max(-child.staticScore, local.staticScore);
    const int f = ExchangeSearch(local, e + 1, e, nullptr);
    UnmakeMove(local);
    return f <= e;
}

}  // namespace vigil
