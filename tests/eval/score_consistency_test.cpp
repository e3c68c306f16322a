// The static score and the incremental one must agree: after a full
// evaluation every node score is what the tables give for its square, and a
// quiet piece move made right after it carries the score the unchanged
// tables give for the child position.
#include "board/make_move.h"
#include "board/board.h"
#include "eval_fixture.h"
#include "support/test_context.h"

namespace vigil::testing {
namespace {

// A piece's score as the tables give it: entry + value, and for a rook its
// open or half-open file bonus.
int32_t TableScore(const PieceNode* node) {
    int32_t score = node->squareTable[node->square] + node->kind->currentValue;
    if (node->type == RookType) {
        const SideInfo* own = cx.board.SideInfoOf(node->colour);
        int file = FileOf(node->square);
        if (own->pawnsOnFile[file] == 0)
            score += own->opponent->pawnsOnFile[file] != 0 ? cx.board.HalfOpenFileBonus : cx.board.OpenFileBonus;
    }
    return score;
}

// White-view sum of TableScore over all pieces on the board.
int32_t TableScoreSum() {
    int32_t sum = 0;
    for (int colour : {White, Black})
        for (PieceNode* node : cx.board.PiecesOf(colour)) sum += colour * TableScore(node);
    return sum;
}

const char* const Positions[] = {
    "r1bqk2r/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQK2R W KQkq -",
    "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP4/1PN1PN2/PB1Q1PPP/2KR1B1R B - -",
    "r4rk1/1b3ppp/pq2p3/1p1nP3/3N4/P1N5/1P3PPP/R2Q1RK1 W - -",
    "6k1/5ppp/2n5/3R4/8/2B5/5PPP/3r2K1 B - -",
};

class ScoreConsistencyTest : public EvalTest {};

TEST_F(ScoreConsistencyTest, NodeScoresAreTableEntriesAfterEvaluate) {
    for (const char* text : Positions) {
        SCOPED_TRACE(text);
        Load(text);
        Evaluate(cx, cx.board.RootNode);
        for (int colour : {White, Black})
            for (PieceNode* node : cx.board.PiecesOf(colour))
                EXPECT_EQ(node->score, TableScore(node)) << SquareName(node->square);
    }
}

struct MoveCase {
    const char* text;
    const char* from;
    const char* to;
};

TEST_F(ScoreConsistencyTest, QuietPieceMoveAgreesWithTheTables) {
    const MoveCase cases[] = {
        {Positions[0], "f3", "g5"},  // knight
        {Positions[0], "d3", "b5"},  // bishop
        {Positions[0], "d1", "c2"},  // queen
        {Positions[0], "a1", "b1"},  // rook
        {Positions[1], "f6", "e4"},  // black knight
        {Positions[1], "d8", "c7"},  // black queen
        {Positions[1], "e7", "b4"},  // black bishop
        {Positions[2], "d4", "f5"},  // knight
        {Positions[2], "d1", "g4"},  // queen
        {Positions[3], "c6", "e5"},  // black knight, endgame
        {Positions[3], "d1", "d4"},  // black rook along an open file
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.from + c.to);
        Load(c.text);
        Evaluate(cx, cx.board.RootNode);
        const int32_t parentSum = TableScoreSum();
        ASSERT_EQ(parentSum, NodeScoreSum());
        const int32_t half = cx.board.SideToMoveBonus / 2;
        // The white-view score the tables give for the parent.
        const int32_t parentScore = cx.board.RootNode.side * (cx.board.RootNode.staticScore - half);
        ASSERT_NE(cx.board.Board[Sq(c.from)], cx.board.EmptyNode());
        ASSERT_EQ(cx.board.Board[Sq(c.to)], cx.board.EmptyNode());

        SearchNode child{};
        MakeMove(cx, cx.board.RootNode, MakeMoveValue(Sq(c.from), Sq(c.to)), child);
        // Nothing but the mover changed square: the non-piece terms and the
        // pawn terms are the parent's, the piece part is what the tables say.
        const int32_t childScore = parentScore + TableScoreSum() - parentSum;
        EXPECT_EQ(TableScoreSum(), NodeScoreSum());
        // Each move hands the whole side-to-move bonus on, less the half the
        // parent already held: with an odd bonus the child holds the larger
        // half, one more than a full evaluation of the child would give it.
        EXPECT_EQ(child.staticScore, child.side * childScore + (cx.board.SideToMoveBonus - half));
        UnmakeMove(cx, child);
        EXPECT_EQ(TableScoreSum(), parentSum);
        EXPECT_EQ(NodeScoreSum(), parentSum);
    }
}

}  // namespace
}  // namespace vigil::testing
