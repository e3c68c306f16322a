#include "eval_fixture.h"

#include "board/board.h"
#include "eval/eval_state.h"
#include "support/test_context.h"

namespace vigil::testing {
namespace {

class EvaluateTest : public EvalTest {
protected:
    // The white-view full evaluation of the root, as Evaluate saw it.
    static int32_t WhiteView() {
        int32_t flags = cx.board.RootNode.lineFlags;
        return FullEvaluation(cx, flags);
    }
};

const char* const Middlegame = "r1bqk2r/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQK2R W KQkq -";
const char* const Endgame = "4k3/pp3ppp/8/8/8/8/PP3PPP/2R1K3 B - -";

TEST_F(EvaluateTest, SideToMoveViewAndHalfBonus) {
    struct Case { const char* text; int noise; int bonus; int futility; };
    const Case cases[] = {
        {Middlegame, 0, 27, 17},
        {Middlegame, 2, 29, 17},   // half of 29 is 14
        {Endgame, 0, 11, 1},
        {Endgame, -1, 10, 1},      // half 5
        {Endgame, -2, 9, 1},       // half 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Load(c.text);
        cx.eval.OpeningNoise = c.noise;
        Evaluate(cx, cx.board.RootNode);
        EXPECT_EQ(cx.board.SideToMoveBonus, c.bonus);
        EXPECT_EQ(cx.eval.FutilityBase, c.futility);
        EXPECT_NE(cx.board.RootNode.nodeFlags & NodeFlag::FullyEvaluated, 0);
        EXPECT_EQ(cx.board.RootNode.staticScore, cx.board.RootNode.side * WhiteView() + c.bonus / 2);
    }
}

TEST_F(EvaluateTest, HalfBonusTruncatesTowardZero) {
    Load(Endgame);
    cx.eval.OpeningNoise = -14;  // bonus -3: half is -1, not -2
    Evaluate(cx, cx.board.RootNode);
    EXPECT_EQ(cx.board.SideToMoveBonus, -3);
    EXPECT_EQ(cx.board.RootNode.staticScore, cx.board.RootNode.side * WhiteView() - 1);
}

TEST_F(EvaluateTest, PhaseLineIsAtExactly2104) {
    // No real material sums to 2103 or 2104; the counter is set directly to
    // probe the boundary of the phase outputs.
    Load(Middlegame);
    const int32_t real = cx.board.NonPawnMaterial;
    for (int32_t material : {2104, 2103}) {
        cx.board.NonPawnMaterial = material;
        Evaluate(cx, cx.board.RootNode);
        EXPECT_EQ(cx.board.SideToMoveBonus, material >= 2104 ? 27 : 11);
        EXPECT_EQ(cx.eval.FutilityBase, material >= 2104 ? 17 : 1);
    }
    cx.board.NonPawnMaterial = real;
}

// Evaluates the root with the contempt that puts its score, before any draw
// adjustment, at `target` (contempt moves the white view toward the engine's
// colour, so the side-to-move view by side x EngineColour x contempt).
void EvaluateAt(int32_t target) {
    const int32_t flags = cx.board.RootNode.lineFlags;
    cx.eval.Contempt = 0;
    cx.board.RootNode.lineFlags &= ~LineFlag::DrawAdjustPending;
    Evaluate(cx, cx.board.RootNode);
    const int32_t plain = cx.board.RootNode.staticScore;
    cx.board.RootNode.lineFlags = flags;
    cx.eval.Contempt = (target - plain) * cx.board.RootNode.side * cx.board.EngineColour;
    Evaluate(cx, cx.board.RootNode);
}

TEST_F(EvaluateTest, DrawAdjustmentPullsTowardZero) {
    struct Case { int32_t before, after; };
    const Case cases[] = {{45, 35}, {20, 7}, {-20, -7}, {-100, -90}, {0, 0}, {30, 20}, {29, 10}, {-30, -20}};
    Load(Middlegame);
    cx.eval.DrawTendency = 10;
    cx.board.RootNode.lineFlags |= LineFlag::DrawAdjustPending;
    for (int engine : {Black, White}) {
        cx.board.EngineColour = engine;
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "engine " << engine << " score " << c.before);
            EvaluateAt(c.before);
            EXPECT_EQ(cx.board.RootNode.staticScore, c.after);
            // Seen from the engine's colour: negated when the other side moves.
            const int32_t taken = c.before - c.after;
            EXPECT_EQ(cx.board.DrawAdjustment, cx.board.RootNode.side == engine ? taken : -taken);
        }
    }
}

TEST_F(EvaluateTest, DrawAdjustmentKeptWhenNoneIsPending) {
    Load(Middlegame);
    cx.eval.DrawTendency = 10;
    cx.board.RootNode.lineFlags |= LineFlag::DrawAdjustPending;
    EvaluateAt(45);
    ASSERT_EQ(cx.board.DrawAdjustment, -10);
    cx.board.RootNode.lineFlags &= ~LineFlag::DrawAdjustPending;
    EvaluateAt(-100);
    EXPECT_EQ(cx.board.RootNode.staticScore, -100);
    EXPECT_EQ(cx.board.DrawAdjustment, -10);
}

TEST_F(EvaluateTest, CastlingRightsAreMadeExactBeforeTheTables) {
    // A king-side right left on the node although the h1 rook is gone: the
    // evaluation must judge the king by its square, not by g1.
    Load("r1bqk2r/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQK3 W Qkq -");
    cx.board.RootNode.lineFlags |= LineFlag::WhiteKingSide;
    Evaluate(cx, cx.board.RootNode);
    EXPECT_EQ(cx.board.RootNode.lineFlags & LineFlag::AllCastling,
              LineFlag::WhiteQueenSide | LineFlag::BlackKingSide | LineFlag::BlackQueenSide);
    EXPECT_EQ(cx.eval.WhiteKingHome, SqE1);
    EXPECT_EQ(cx.eval.BlackKingHome, SqG8);
    EXPECT_NE(cx.board.RootNode.lineFlags & LineFlag::KingMoveReevaluates, 0);
}

TEST_F(EvaluateTest, QueenTakenByQueenIsEvaluatedAsTraded) {
    // Black's queen has just taken white's on d1 (white's queen node is off
    // the board); white to move.
    Load("rnb1kbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNBqKBNR W KQkq -");
    PieceNode* whiteQueen = &cx.board.NodePool[31];
    ASSERT_EQ(whiteQueen->type, QueenType);
    cx.board.RootNode.captured = whiteQueen;
    const int32_t material = cx.board.NonPawnMaterial;
    Evaluate(cx, cx.board.RootNode);
    // Inside the evaluation black had no queen: no queens on, no castling bonus.
    EXPECT_FALSE(cx.eval.QueensOn);
    EXPECT_EQ(cx.board.CastlingBonus, 0);
    EXPECT_EQ(cx.eval.WhiteKingWeight, 0);
    // Afterwards the count and the material are exact again.
    EXPECT_EQ(cx.board.BlackQueenKind()->onBoard, 1);
    EXPECT_EQ(cx.board.NonPawnMaterial, material);
    EXPECT_EQ(cx.board.SideToMoveBonus, 27);  // from the restored material
    // The capturing queen keeps its node score from the table.
    PieceNode* blackQueen = cx.board.Board[Sq("d1")];
    EXPECT_EQ(blackQueen->score, blackQueen->squareTable[Sq("d1")] + cx.board.BlackQueenKind()->currentValue);
}

TEST_F(EvaluateTest, QueenTakenWhenTheCapturerHasNoQueenChangesNothing) {
    // A black rook took white's queen; black's own queen is gone too.
    Load("rnb1kbnr/pppp1ppp/8/8/8/8/PPPPPPPP/RNBrKBNR W KQkq -");
    cx.board.RootNode.captured = &cx.board.NodePool[31];
    const int32_t material = cx.board.NonPawnMaterial;
    Evaluate(cx, cx.board.RootNode);
    EXPECT_EQ(cx.board.BlackQueenKind()->onBoard, 0);
    EXPECT_EQ(cx.board.NonPawnMaterial, material);
    EXPECT_FALSE(cx.eval.QueensOn);
    // A black queen taken by a white queen, black to move: white's count drops.
    Load("rnbQkbnr/pppp1ppp/8/4p3/8/8/PPPPPPPP/RNB1KBNR B KQkq -");
    cx.board.RootNode.captured = &cx.board.NodePool[1];
    Evaluate(cx, cx.board.RootNode);
    EXPECT_FALSE(cx.eval.QueensOn);
    EXPECT_EQ(cx.board.WhiteQueenKind()->onBoard, 1);
    // The same capture made by a non-queen piece with a queen still at home
    // does count: white's queen on d1 is taken as traded.
    Load("rnbBkbnr/pppp1ppp/8/4p3/8/8/PPPP1PPP/RNBQKBNR B KQkq -");
    cx.board.RootNode.captured = &cx.board.NodePool[1];
    Evaluate(cx, cx.board.RootNode);
    EXPECT_FALSE(cx.eval.QueensOn);
    EXPECT_EQ(cx.board.WhiteQueenKind()->onBoard, 1);
}

}  // namespace
}  // namespace vigil::testing
