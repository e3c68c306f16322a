#include "search/threat_search.h"

#include "board/board.h"
#include "search/search_helpers.h"
#include "search/search_state.h"
#include "search_fixture.h"
#include "support/test_context.h"

namespace vigil::testing {
namespace {

class ThreatSearchTest : public SearchTest {};

TEST_F(ThreatSearchTest, NullMovePassesTheTurnAndNothingElse) {
    Load("4k3/8/8/8/3p4/4Q3/8/4K3 w - -");
    cx.board.RootNode.SetThreat(M("d4e3"));
    cx.board.RootNode.nodeFlags |= NodeFlag::ThreatKnown;
    SearchNode child;
    MakeNullMove(cx, cx.board.RootNode, child);
    EXPECT_EQ(child.key, cx.board.RootNode.key ^ 0x80000000u);
    EXPECT_EQ(child.check, cx.board.RootNode.check);
    EXPECT_EQ(child.side, Black);
    EXPECT_EQ(child.otherSide, White);
    EXPECT_EQ(child.sideInfo, &cx.board.BlackSide);
    EXPECT_EQ(child.staticScore, cx.board.SideToMoveBonus - cx.board.RootNode.staticScore);
    EXPECT_EQ(child.lastMove(), NullMove);
    EXPECT_EQ(child.hint(), M("d4e3"));
    EXPECT_EQ(child.reversibleCount, cx.board.RootNode.reversibleCount + 1);
    EXPECT_EQ(child.captured, cx.board.EmptyNode());
    EXPECT_EQ(child.ply, 1);
    EXPECT_EQ(MatedScoreAt(child), -9997);
    EXPECT_EQ(cx.board.NodeCount, 0u);
}

TEST_F(ThreatSearchTest, RecordsWhatTheOpponentThreatens) {
    // A pawn attacks the queen: a threat of grade 0 (cheaper attacker).
    Load("4k3/8/8/8/3p4/4Q3/8/4K3 w - -");
    ThreatSearch(cx, cx.board.RootNode, -MaxScore, 0);
    ASSERT_TRUE(cx.board.RootNode.nodeFlags & NodeFlag::ThreatKnown);
    EXPECT_EQ(Text(cx.board.RootNode.threat()), "d4e3");
    EXPECT_EQ(cx.board.RootNode.threatTarget, cx.board.Board[0x24]);
    EXPECT_EQ(cx.board.RootNode.threatGrade, 0);
    EXPECT_FALSE(cx.board.RootNode.nodeFlags & NodeFlag::MateThreat);
    // Nothing to fear in the start position.
    Load(nullptr);
    ThreatSearch(cx, cx.board.RootNode, -MaxScore, 0);
    EXPECT_FALSE(cx.board.RootNode.nodeFlags & NodeFlag::ThreatKnown);
    EXPECT_TRUE(cx.board.RootNode.nodeFlags & NodeFlag::NoThreatFound);
    // In check: the king is the target and the threat is a mate threat.
    Load("4k3/8/8/8/8/8/8/r3K3 w - -");
    ThreatSearch(cx, cx.board.RootNode, -MaxScore, 1);
    ASSERT_TRUE(cx.board.RootNode.nodeFlags & NodeFlag::ThreatKnown);
    EXPECT_EQ(cx.board.RootNode.threatTarget->type, KingType);
    EXPECT_TRUE(cx.board.RootNode.nodeFlags & NodeFlag::MateThreat);
    EXPECT_EQ(BoardIsOk(cx), "");
}

// After a deeper full evaluation the tables belong to another position;
// climbing back to the evaluated root and replaying the line gives the node
// exactly the score it had before.
TEST_F(ThreatSearchTest, ReevaluateLineRestoresTheIncrementalScore) {
    Load("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQ -");
    SearchNode child, grandchild;
    MakeMove(cx, cx.board.RootNode, M("c4d5"), child);
    const int childScore = child.staticScore;
    MakeMove(cx, child, M("e6d5"), grandchild);
    Evaluate(cx, grandchild);
    UnmakeMove(cx, grandchild);
    cx.search.TablesStale = 1;
    child.staticScore = 12345;
    ReevaluateLine(cx, child);
    EXPECT_EQ(child.staticScore, childScore);
    EXPECT_EQ(cx.search.TablesStale, 0);
    EXPECT_EQ(BoardIsOk(cx), "");
    UnmakeMove(cx, child);
    // Without stale tables nothing happens.
    cx.board.RootNode.staticScore = 4321;
    ReevaluateLine(cx, cx.board.RootNode);
    EXPECT_EQ(cx.board.RootNode.staticScore, 4321);
}

TEST_F(ThreatSearchTest, SinglePawnEndingsThatCannotBeWon) {
    constexpr int32_t None = 0, WhiteDraw = LineFlag::WhiteCannotWin, BlackDraw = LineFlag::BlackCannotWin;
    struct Case {
        const char* text;
        int32_t marks;
    };
    const Case cases[] = {
        {"8/8/8/4k3/4P3/8/8/4K3 w - -", WhiteDraw},        // king right in front of the pawn
        {"8/8/4k3/8/4P3/8/8/4K3 w - -", WhiteDraw},        // two in front, no black pawn
        {"8/7p/4k3/8/4P3/8/8/4K3 w - -", None},            // two in front, but black has a pawn
        {"8/8/8/3pk3/4P3/8/8/4K3 w - -", None},            // the pawn can capture
        {"8/1k6/8/8/P7/8/8/2K5 w - -", WhiteDraw},         // rook pawn, king on the b-file ahead
        {"8/5k2/8/7K/7P/8/8/8 w - -", WhiteDraw},          // h-pawn, own king in front on the h-file
        {"8/1k6/8/8/P7/8/8/K1B5 w - -", WhiteDraw},        // bishop that misses the promotion square
        {"8/1k6/8/8/P7/8/8/KB6 w - -", None},              // bishop that covers it
        {"2k5/8/8/p7/8/8/1K6/8 b - -", BlackDraw},         // black rook pawn
        {"8/8/8/8/8/4k3/8/4K3 w - -", None},               // no pawns at all
    };
    for (const Case& c : cases) {
        Load(c.text);
        SearchNode node = cx.board.RootNode;
        node.lineFlags &= ~(WhiteDraw | BlackDraw);
        PawnEndingDraws(cx, node);
        EXPECT_EQ(node.lineFlags & (WhiteDraw | BlackDraw), c.marks) << c.text;
    }
}

}  // namespace
}  // namespace vigil::testing
