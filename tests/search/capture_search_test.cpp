#include "search/capture_search.h"

#include "board/board.h"
#include "search_fixture.h"
#include "support/test_context.h"

namespace vigil::testing {
namespace {

class CaptureSearchTest : public SearchTest {
protected:
    int CaptureSearchRoot(int beta, int alpha, Move* line, Move k0 = NullMove, Move k1 = NullMove) {
        Move killers[2] = {k0, k1};
        Move childKillers[2] = {NullMove, NullMove};
        line[0] = NullMove;
        ResetGeneration();
        return CaptureSearch(cx, cx.board.RootNode, beta, alpha, killers, childKillers, line);
    }
    // Plays `move` from the root into `child`; the caller takes it back.
    void Play(const char* move, SearchNode& child) {
        MakeMove(cx, cx.board.RootNode, M(move), child);
    }
};

TEST_F(CaptureSearchTest, StaticScoreAtOrAboveBetaEndsBothSearchesAtOnce) {
    Load("4k3/8/8/3q4/4P3/8/8/R3K3 w - -");
    Move line[LineLength];
    const int stat = cx.board.RootNode.staticScore;
    EXPECT_EQ(CaptureSearchRoot(stat, -MaxScore, line), stat);
    SearchNode child;
    Play("a1a2", child);
    EXPECT_EQ(ExchangeSearch(cx, child, child.staticScore - 5, -MaxScore, nullptr), child.staticScore);
    UnmakeMove(cx, child);
    EXPECT_EQ(cx.board.NodeCount, 1u);
    EXPECT_EQ(line[0], NullMove);
}

TEST_F(CaptureSearchTest, TakesAHangingQueenAndNeverTriesQuietKillers) {
    Load("4k3/8/8/3q4/4P3/8/8/R3K3 w - -");
    Move line[LineLength];
    const int score = CaptureSearchRoot(MaxScore, -MaxScore, line, M("a1a2"), M("e1d2"));
    EXPECT_EQ(Text(line[0]), "e4d5");
    EXPECT_GT(score, cx.board.RootNode.staticScore + 400);
    // Without captures only the stand-pat score is left, killers or not.
    Load("4k3/8/8/8/8/8/8/R3K3 w - -");
    EXPECT_EQ(CaptureSearchRoot(MaxScore, -MaxScore, line, M("a1a2"), M("e1d2")), cx.board.RootNode.staticScore);
    EXPECT_EQ(cx.board.NodeCount, 0u);
}

// A side without mating material gains nothing above a draw from captures:
// the bishop takes the rook but scores only 0.
TEST_F(CaptureSearchTest, SideThatCannotWinIsCappedAtADraw) {
    Load("4k3/7p/8/3r4/8/8/6B1/4K3 w - -");
    ASSERT_NE(cx.board.RootNode.lineFlags & cx.board.WhiteSide.noWinBit, 0);
    ASSERT_LT(cx.board.RootNode.staticScore, 0);
    Move line[LineLength];
    EXPECT_EQ(CaptureSearchRoot(MaxScore, -MaxScore, line), 0);
    EXPECT_EQ(Text(line[0]), "g2d5");
}

TEST_F(CaptureSearchTest, ExchangeSearchPlaysOutTheLastSquareCheapestFirst) {
    // White's knight takes a pawn that a pawn and a knight defend.
    Load("4k3/8/2p2n2/3p4/8/2N5/8/4K3 w - -");
    SearchNode child;
    Play("c3d5", child);
    Move out = NullMove;
    const int score = ExchangeSearch(cx, child, MaxScore, -MaxScore, &out);
    EXPECT_EQ(Text(out), "c6d5");
    EXPECT_GT(score, child.staticScore + 100);
    UnmakeMove(cx, child);
    // Nothing attacks the square: the larger of alpha and the static score.
    Load("4k3/8/8/3p4/8/2N5/8/4K3 w - -");
    Play("c3b5", child);
    out = NullMove;
    EXPECT_EQ(ExchangeSearch(cx, child, MaxScore, -MaxScore, &out), child.staticScore);
    EXPECT_EQ(ExchangeSearch(cx, child, MaxScore, child.staticScore + 20, &out), child.staticScore + 20);
    EXPECT_EQ(out, NullMove);
    UnmakeMove(cx, child);
}

TEST_F(CaptureSearchTest, ThreatStillWorksOnlyPlaysTheThreatWhenTheMoveBearsOnIt) {
    // Black's bishop threatens the knight on c3.
    Load("4k3/8/8/8/8/2N2b2/8/4K3 w - -");
    const Move threat = M("f3c3");
    SearchNode child;
    Play("e1f1", child);  // the king cannot reach c3
    const uint32_t before = cx.board.NodeCount;
    EXPECT_TRUE(ThreatStillWorks(cx, child, threat));
    EXPECT_EQ(cx.board.NodeCount, before);
    UnmakeMove(cx, child);
    // A rook now defends c3: taking the knight costs the bishop.
    Load("4k3/8/8/8/8/2N2b2/8/R3K3 w - -");
    Play("a1a3", child);
    EXPECT_FALSE(ThreatStillWorks(cx, child, threat));
    UnmakeMove(cx, child);
    EXPECT_EQ(BoardIsOk(cx), "");
}

}  // namespace
}  // namespace vigil::testing
