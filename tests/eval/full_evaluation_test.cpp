#include <cstring>

#include "board/board.h"
#include "eval/eval_state.h"
#include "eval_fixture.h"
#include "support/test_context.h"

namespace vigil::testing {
namespace {

class FullEvaluationTest : public EvalTest {};

TEST_F(FullEvaluationTest, ClosenessAndPawnCountTables) {
    struct Case { const char* square; int closeness; };
    for (Case c : {Case{"d4", 7}, {"e4", 7}, {"d5", 7}, {"e5", 7}, {"c3", 5}, {"f6", 5}, {"a1", 2}, {"h8", 2},
                   {"a8", 2}, {"h1", 2}, {"e1", 4}, {"g1", 2}, {"b1", 2}, {"a4", 4}, {"c6", 5}})
        EXPECT_EQ(Closeness(Sq(c.square) - SqE5), c.closeness) << c.square;
    // The grid's one exception: folded distance 3 on both axes is 2, not 1.
    EXPECT_EQ(Closeness(3 * 16 + 3), 2);
    EXPECT_EQ(Closeness(-4 * 16 - 4), 2);
    EXPECT_EQ(Closeness(7 * 16 + 7), 0);
    for (int diff = -8; diff <= 8; ++diff) EXPECT_EQ(PawnCountBonus(diff), diff >= -1 && diff <= 1 ? 0 : 4) << diff;
}

TEST_F(FullEvaluationTest, StartPositionFacts) {
    Load(nullptr);
    Full();
    EXPECT_TRUE(cx.eval.QueensOn);
    EXPECT_TRUE(IsMiddlegame(cx.board));
    EXPECT_FALSE(cx.eval.WhiteKingActive || cx.eval.BlackKingActive || cx.eval.BothKingsActive);
    EXPECT_EQ(cx.board.WhitePawnKind()->currentValue, 52);
    EXPECT_EQ(cx.board.BlackPawnKind()->currentValue, 52);
    EXPECT_EQ(cx.board.WhiteKnightKind()->currentValue, 191);
    EXPECT_EQ(cx.board.WhiteRookKind()->currentValue, 306);
    EXPECT_EQ(cx.board.BlackQueenKind()->currentValue, 606);
    // The bishop pair: each bishop carries the bonus, the total takes one back.
    EXPECT_EQ(cx.board.WhiteBishopKind()->currentValue, 205 + 18);
    EXPECT_EQ(cx.board.BlackBishopKind()->currentValue, 205 + 18);
    EXPECT_EQ(cx.board.CastlingBonus, 23);
    EXPECT_EQ(cx.eval.WhiteKingHome, SqG1);
    EXPECT_EQ(cx.eval.BlackKingHome, SqG8);
    EXPECT_EQ(cx.board.RootNode.lineFlags & LineFlag::KingMoveReevaluates, 0);
    EXPECT_EQ(cx.eval.WhiteKingWeight, -6);
    EXPECT_EQ(cx.eval.BlackKingWeight, -6);
    EXPECT_EQ(cx.eval.WhiteKingTarget, SqE5);
    EXPECT_EQ(cx.eval.PassedPawnTable, NormalPassedTable);
    EXPECT_EQ(cx.board.OpenFileBonus, 10);
    EXPECT_EQ(cx.board.HalfOpenFileBonus, 6);
    for (int side = 0; side < 2; ++side) {
        for (int file = 0; file < 8; ++file) {
            EXPECT_EQ(cx.eval.RookPressure[side][file], 5);
            EXPECT_EQ(cx.board.IsolatedPawnPenalty[side][file], 3);
            EXPECT_EQ(cx.board.IsolatedGroupPenalty[side][file], 22);
        }
    }
}

// Endgame classification: the concrete cases, with the part of the total
// that belongs to no piece (total minus node scores minus pawn terms).
struct EndgameCase {
    const char* name;
    const char* text;
    int32_t pawnTerms;  // white-view sum of the isolated and doubled pawn terms
    int32_t nonPieceTerms;
    const int32_t* passedTable;
    int32_t whitePawnValue, blackPawnValue;
    int32_t whiteWeight, blackWeight;
    const char* whiteTarget;
    const char* blackTarget;
    bool whiteBare, blackBare;
    int32_t balance;
};

TEST_F(FullEvaluationTest, EndgameClassification) {
    const EndgameCase cases[] = {
        // Sum 306 without pawns: the black king is pulled to the centre, the
        // white king toward it; black is bare.
        {"rook v king", "4k3/8/8/8/8/8/8/R3K3 W - -", 0, 42, BareKingPassedTable, 63, 63, 6, 8, "e8", "e5", false,
         true, 306},
        // Opposite bishops with one pawn: flat table, the pawn loses 45.
        {"opposite bishops", "4k3/8/8/3b4/8/8/3P4/2B1K3 W - -", -3, 0, FlatPassedTable, 63 - 45, 63, 6, 6, "d8",
         "d7", false, false, 63},
        // Knight against pawn: E = 4 * 128 / 5 = 102 off, the (absent) white
        // pawn's value up by 80, 42 for the bare black king.
        {"knight v pawn", "4k3/4p3/8/8/8/8/8/1N2K3 W - -", 3, -102 + 42, BareKingPassedTable, 63 + 80, 63, 0, 0,
         "e2", "e1", false, true, 128},
        // Pure pawn ending: both bare, pawns 5 more, the king race table.
        {"pawns only", "4k3/4p3/8/8/8/8/3P4/4K3 W - -", 0, 0, BareKingPassedTable, 68, 68, 6, 6, "e6", "e4", true,
         true, 0},
        // Rook and pawn against rook: the few-pieces table.
        {"rook and pawn v rook", "4k3/8/8/8/8/8/3P4/R3K1r1 W - -", -9, 0, FewPiecesPassedTable, 63, 63, 6, 6, "d8",
         "d7", false, false, 63},
    };
    for (const EndgameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.text);
        int32_t score = Full();
        EXPECT_FALSE(IsMiddlegame(cx.board));
        EXPECT_EQ(score - NodeScoreSum() - c.pawnTerms, c.nonPieceTerms);
        EXPECT_EQ(cx.eval.PassedPawnTable, c.passedTable);
        EXPECT_EQ(cx.board.WhitePawnKind()->currentValue, c.whitePawnValue);
        EXPECT_EQ(cx.board.BlackPawnKind()->currentValue, c.blackPawnValue);
        EXPECT_EQ(cx.eval.WhiteKingWeight, c.whiteWeight);
        EXPECT_EQ(cx.eval.BlackKingWeight, c.blackWeight);
        EXPECT_EQ(SquareName(cx.eval.WhiteKingTarget), c.whiteTarget);
        EXPECT_EQ(SquareName(cx.eval.BlackKingTarget), c.blackTarget);
        EXPECT_EQ(cx.eval.WhiteBare, c.whiteBare);
        EXPECT_EQ(cx.eval.BlackBare, c.blackBare);
        EXPECT_EQ(cx.eval.Balance, c.balance);
        EXPECT_EQ(cx.eval.WhiteKingHome, NoSquare);
        EXPECT_EQ(cx.eval.BlackKingHome, NoSquare);
    }
}

TEST_F(FullEvaluationTest, OppositeBishopsWithoutPawnEdgeStillFlagSingleBishopColours) {
    Load("4k3/8/8/3b4/8/8/3P4/2B1K3 W - -");
    Full();
    EXPECT_EQ(cx.eval.WhiteBishopColour, 0);  // c1
    EXPECT_EQ(cx.eval.BlackBishopColour, 1);  // d5
    EXPECT_TRUE(cx.eval.BothKingsActive);
}

TEST_F(FullEvaluationTest, SingleBishopOnAPawnNodeGivesItsOwnSquareColour) {
    // Three white bishops at set-up: the third sits on a pawn node. After
    // both bishop nodes are taken off the board, the remaining bishop's colour
    // must come from its own square, not from a captured node.
    Load("4k3/8/8/8/8/8/8/1BBBK3 W - -");
    for (PieceNode* node : {&cx.board.NodePool[27], &cx.board.NodePool[28]}) {
        ASSERT_EQ(node->type, BishopType);
        cx.board.Board[node->square] = cx.board.EmptyNode();
        UnlinkNode(node);
        cx.board.ToggleOccupancy(node, node->square);
        node->square += 8;
        node->kind->onBoard -= 1;
        cx.board.NonPawnMaterial -= 205;
    }
    ASSERT_EQ(cx.board.WhiteBishopKind()->onBoard, 1);
    Full();
    EXPECT_EQ(cx.eval.WhiteBishopColour, (0 + 3) & 1);  // d1
}

struct HomeCase {
    const char* text;
    const char* whiteHome;
    const char* blackHome;
    bool reevaluateKingMoves;
};

TEST_F(FullEvaluationTest, KingHomesAndTheKingMoveFlag) {
    const HomeCase cases[] = {
        // Castling rights decide: g1 / g8, settled.
        {"r3k2r/pppqpppp/8/8/8/8/PPPQPPPP/R3K2R W KQkq -", "g1", "g8", false},
        // Only queen-side rights: the king's own square, not settled.
        {"r3k2r/pppqpppp/8/8/8/8/PPPQPPPP/R3K2R W Qq -", "e1", "e8", true},
        // A king on f2 without rights counts as g1; one on c7 as b8.
        {"rnb3nr/ppkq1ppp/8/8/8/8/PPPQ1KPP/RNB3NR W - -", "g1", "b8", false},
        // A king in the centre with queens on: king moves re-evaluate.
        {"6k1/pppq1ppp/8/8/8/8/PPPQKPPP/8 W - -", "e2", "g8", true},
        // Without queens the flag stays clear whatever the homes.
        {"6k1/pppr1ppp/2n5/8/8/2N5/PPPRKPPP/8 W - -", "e2", "g8", false},
        // Two rooks as the only pieces: active kings have no home.
        {"r3k3/pppp4/8/8/8/8/PPPP4/R3K3 W - -", "none", "none", false},
        // Two rooks and a knight (803): homes from the king squares.
        {"r3k3/pppp4/8/8/8/8/PPPP4/R3K1N1 W - -", "e1", "e8", false},
    };
    for (const HomeCase& c : cases) {
        SCOPED_TRACE(c.text);
        Load(c.text);
        cx.board.RootNode.lineFlags ^= LineFlag::KingMoveReevaluates;  // must be rewritten either way
        Full();
        EXPECT_EQ(cx.eval.WhiteKingHome == NoSquare ? "none" : SquareName(cx.eval.WhiteKingHome), c.whiteHome);
        EXPECT_EQ(cx.eval.BlackKingHome == NoSquare ? "none" : SquareName(cx.eval.BlackKingHome), c.blackHome);
        EXPECT_EQ((cx.board.RootNode.lineFlags & LineFlag::KingMoveReevaluates) != 0, c.reevaluateKingMoves);
    }
}

TEST_F(FullEvaluationTest, FileTablesFollowPawnsAndRooks) {
    // Endgame with pieces (d = 0): white rook, no white pawn on the a-file.
    Load("r3k3/1p6/8/8/8/8/1P6/R3K3 W - -");
    Full();
    const int w = SideIndex(White), b = SideIndex(Black);
    EXPECT_EQ(cx.eval.RookPressure[w][0], 6);
    EXPECT_EQ(cx.eval.RookPressure[w][1], 0);
    EXPECT_EQ(cx.eval.RookPressure[b][0], 6);
    // Black rook and no black pawn on the file: white's penalties rise.
    EXPECT_EQ(cx.board.IsolatedPawnPenalty[w][0], 9);
    EXPECT_EQ(cx.board.IsolatedGroupPenalty[w][0], 34);
    EXPECT_EQ(cx.board.IsolatedPawnPenalty[w][1], 3);
    EXPECT_EQ(cx.board.IsolatedGroupPenalty[b][1], 22);
    // Pure pawn ending: d = 5 and no rook terms.
    Load("4k3/1p6/8/8/8/8/1P6/4K3 W - -");
    Full();
    EXPECT_EQ(cx.eval.RookPressure[w][0], 5);
    EXPECT_EQ(cx.board.IsolatedPawnPenalty[w][0], 3);
}

TEST_F(FullEvaluationTest, FinalPassAppliesRookAndPawnStructureTerms) {
    // White: doubled c-pawns (not isolated: b-pawn beside), isolated h-pawn
    // pair, rook on the open e-file. Black: lone isolated a-pawn.
    Load("4k3/p7/8/8/2P4P/2P4P/1P6/4RK2 W - -");
    int32_t score = Full();
    PieceNode* rook = cx.board.Board[Sq("e1")];
    EXPECT_EQ(rook->score, TableEntry(RookType, White, Sq("e1")) + cx.board.WhiteRookKind()->currentValue + cx.board.OpenFileBonus);
    for (int colour : {White, Black}) {
        for (PieceNode* node : cx.board.PiecesOf(colour)) {
            if (node->type == RookType) continue;
            EXPECT_EQ(node->score, node->squareTable[node->square] + node->kind->currentValue);
        }
    }
    const int w = SideIndex(White), b = SideIndex(Black);
    int32_t pawnTerms = -2 * 8 - 2 * (cx.board.IsolatedGroupPenalty[w][7] / 2) + cx.board.IsolatedPawnPenalty[b][0];
    // Non-piece terms here: one black bare-king bonus for white.
    EXPECT_EQ(score - NodeScoreSum() - pawnTerms, 42);
}

TEST_F(FullEvaluationTest, ContemptFavoursTheEngineColour) {
    Load("r1bqk2r/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQK2R W KQkq -");
    const int32_t base = Full();
    cx.eval.Contempt = 15;
    cx.board.EngineColour = White;
    EXPECT_EQ(Full(), base + 15);
    cx.board.EngineColour = Black;
    EXPECT_EQ(Full(), base - 15);
}

TEST_F(FullEvaluationTest, RepeatedEvaluationIsIdentical) {
    // Every step rebuilds from the position: a second run sees the same
    // tables and values, whatever the first left behind.
    Load("r1bq1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQ1RK1 W - -");
    const int32_t first = Full();
    int16_t tables[6][128];
    std::memcpy(tables, cx.board.SquareTableBlocks, sizeof tables);
    Load("4k3/4p3/8/8/8/8/8/1N2K3 W - -");
    Full();
    Load("r1bq1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQ1RK1 W - -");
    EXPECT_EQ(Full(), first);
    EXPECT_EQ(std::memcmp(tables, cx.board.SquareTableBlocks, sizeof tables), 0);
}

}  // namespace
}  // namespace vigil::testing
