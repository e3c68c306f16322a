#include "eval/evaluate.h"

#include "board/make_move.h"
#include "board/board.h"
#include "eval/eval_state.h"
#include "eval/full_evaluation.h"

namespace vigil {

namespace {

// A queen that just took a queen is counted as traded off at once: returns
// the capturing side's queen kind whose count was lowered, or null.
PieceKind* AssumeQueenTrade(EvalContext& cx, const SearchNode& node) {
    assert(node.captured != nullptr);
    if (node.captured->type != QueenType) return nullptr;
    PieceKind* capturerQueen = cx.board.KindOf(QueenType, -node.side);
    if (capturerQueen->onBoard == 0) return nullptr;
    capturerQueen->onBoard -= 1;
    cx.board.NonPawnMaterial -= QueenValue;
    return capturerQueen;
}

void UndoQueenTrade(EvalContext& cx, PieceKind* capturerQueen) {
    if (capturerQueen == nullptr) return;
    capturerQueen->onBoard += 1;
    cx.board.NonPawnMaterial += QueenValue;
}

// Moves the score toward 0 by at most DrawTendency, and inside the band of
// three times that to a third of itself. Returns the amount taken off.
int32_t DrawAdjustmentOf(EvalContext& cx, int32_t score) {
    const int32_t tendency = cx.eval.DrawTendency;
    if (score >= 3 * tendency) return tendency;
    if (score <= -3 * tendency) return -tendency;
    return (2 * score) / 3;
}

}  // namespace

void Evaluate(EvalContext& cx, SearchNode& node) {
    // 1. This node's tables come from its own position; castling rights exact.
    node.nodeFlags |= NodeFlag::FullyEvaluated;
    UpdateCastlingRights(cx, node);
    // 2. Queen-trade assumption.
    PieceKind* tradedQueen = AssumeQueenTrade(cx, node);
    // 3. The full evaluation, white's view.
    node.staticScore = FullEvaluation(cx, node.lineFlags);
    // 4. Undo the assumption.
    UndoQueenTrade(cx, tradedQueen);
    // 5. The side to move's view.
    if (node.side < 0) node.staticScore = -node.staticScore;
    // 6. Phase outputs.
    const bool middlegame = IsMiddlegame(cx.board);
    cx.board.SideToMoveBonus = (middlegame ? 27 : 11) + cx.eval.OpeningNoise;
    cx.eval.FutilityBase = middlegame ? 17 : 1;
    // 7. Half the side-to-move bonus (division truncates toward zero).
    node.staticScore += cx.board.SideToMoveBonus / 2;
    // 8. Draw adjustment while one is pending on this line.
    if (node.lineFlags & LineFlag::DrawAdjustPending) {
        int32_t adjustment = DrawAdjustmentOf(cx, node.staticScore);
        node.staticScore -= adjustment;
        cx.board.DrawAdjustment = node.side == cx.board.EngineColour ? adjustment : -adjustment;
    }
}

}  // namespace vigil
