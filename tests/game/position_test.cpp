#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/keys.h"
#include "game/position.h"
#include "search/repetition.h"
#include "host/interface_state.h"
#include "search/search_state.h"
#include "support/board_helpers.h"
#include "support/test_context.h"

namespace vigil {
namespace {

using testing_support::ListText;

void AppendBytes(std::vector<unsigned char>& bytes, const void* data, size_t size) {
    const unsigned char* first = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), first, first + size);
}

// RootNode, the board, the node pool, the list heads and the repetition list
// as raw bytes.
std::vector<unsigned char> GameStateBytes() {
    std::vector<unsigned char> bytes;
    AppendBytes(bytes, &cx.board.RootNode, sizeof cx.board.RootNode);
    AppendBytes(bytes, cx.board.Board.storage, sizeof cx.board.Board.storage);
    AppendBytes(bytes, cx.board.NodePool, sizeof cx.board.NodePool);
    AppendBytes(bytes, &cx.board.WhiteSide.head, sizeof cx.board.WhiteSide.head);
    AppendBytes(bytes, &cx.board.BlackSide.head, sizeof cx.board.BlackSide.head);
    AppendBytes(bytes, &cx.engine->RepetitionList, sizeof cx.engine->RepetitionList);
    return bytes;
}

class PositionTest : public ::testing::Test {
protected:
    void SetUp() override { BuildKeyTables(cx); }
};

TEST_F(PositionTest, StartPositionListsRunFromPawnsToKing) {
    ASSERT_EQ(SetPosition(cx, nullptr), 0);
    EXPECT_EQ(ListText(White), "Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 Nb1 Ng1 Bc1 Bf1 Ra1 Rh1 Qd1 Ke1");
    EXPECT_EQ(ListText(Black), "ph7 pg7 pf7 pe7 pd7 pc7 pb7 pa7 ng8 nb8 bf8 bc8 rh8 ra8 qd8 ke8");
    EXPECT_EQ(cx.board.RootNode.side, White);
    EXPECT_EQ(cx.board.RootNode.lineFlags & LineFlag::AllCastling, LineFlag::AllCastling);
    EXPECT_EQ(cx.board.RootNode.nodeFlags, 0);
    EXPECT_EQ(cx.engine->MoveNumber, 1);
    EXPECT_EQ(cx.board.EngineColour, Black);
    EXPECT_EQ(cx.board.PieceTotal, 32);
    EXPECT_EQ(cx.board.NonPawnMaterial, 2 * (2 * 191 + 2 * 205 + 2 * 306 + 606));
    EXPECT_EQ(cx.engine->RepetitionList.count, 1);
    EXPECT_EQ(cx.engine->RepetitionList.keys[0], (HashKey{cx.board.RootNode.key, cx.board.RootNode.check}));
}

// A test's contexts are its own: two hold two positions at once, and a
// rebuilt one starts again from nothing, whatever the old one held.
TEST_F(PositionTest, TestContextsHoldPositionsOfTheirOwn) {
    ASSERT_EQ(SetPosition(cx, nullptr), 0);
    TestContext other;
    BuildKeyTables(other.context);
    ASSERT_EQ(SetPosition(other.context, "4k3/8/8/8/8/8/4P3/4K3 b - -"), 0);
    EXPECT_EQ(ListText(White), "Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 Nb1 Ng1 Bc1 Bf1 Ra1 Rh1 Qd1 Ke1");
    EXPECT_EQ(cx.board.PieceTotal, 32);
    EXPECT_EQ(other.context.board.PieceTotal, 3);
    EXPECT_EQ(other.context.board.RootNode.side, Black);
    EXPECT_NE(cx.engine, other.context.engine);
    EXPECT_NE(&cx, &DefaultEngine().context);

    cx.board.NodeCount = 5;
    cx.engine->MoveNumber = 40;
    ResetTestContext();
    EXPECT_EQ(cx.board.NodeCount, 0u);
    EXPECT_EQ(cx.engine->MoveNumber, 1);
    EXPECT_EQ(cx.engine->RepetitionList.count, 0);
    EXPECT_EQ(cx.board.BlackKingKind()->keyTable, nullptr);
    EXPECT_EQ(other.context.board.PieceTotal, 3);
}

TEST_F(PositionTest, SentinelsFillTheBoardOutsideTheSquares) {
    ASSERT_EQ(SetPosition(cx, nullptr), 0);
    for (int index = -128; index <= 255; ++index) {
        if (IsOnBoard(index)) continue;
        if (index == NoSquare)
            EXPECT_EQ(cx.board.Board[index], cx.board.EmptyNode());
        else
            EXPECT_EQ(cx.board.Board[index], &cx.board.BorderNode) << index;
    }
}

TEST_F(PositionTest, ExplicitStartTextCountsAsMoveTwentyOne) {
    ASSERT_EQ(SetPosition(cx, StartPositionText), 0);
    EXPECT_EQ(cx.engine->MoveNumber, 21);
}

// Texts the parser and set-up accept, with what the record and root then hold.
TEST_F(PositionTest, AcceptedTexts) {
    struct Case {
        const char* text;
        int side, recordCastling, rootCastling, epSquare;
        int rootEpSquare;  // the root keeps only a square a double step can have passed
    };
    const Case cases[] = {
        {"8/8/8/8/8/8/8/K6k w", White, 0x1E, 0, NoSquare, NoSquare},
        {"8/8/8/8/8/8/8/K6k b", Black, 0x1E, 0, NoSquare, NoSquare},
        {"4k3/8/8/8/8/8/8/4K3 W KQ e3", White, 0x0A, 0x0A, 0x24, NoSquare},
        {"4k3/8/8/8/8/8/8/4K3 W kq", White, 0x14, 0x14, NoSquare, NoSquare},
        {"4k3/8/8/8/8/8/8/4K3 B nil nil", Black, 0, 0, NoSquare, NoSquare},
        {"4k3/8/8/8/8/8/8/4K3 w - -", White, 0, 0, NoSquare, NoSquare},
        {"4k3/8/8/8/8/8/8/4K3 w KKqq", White, 0x12, 0x12, NoSquare, NoSquare},
        {"4k3/8/8/8/8/8/8/4K3   w   KQkq   h6   ", White, 0x1E, 0x1E, 0x57, NoSquare},
        {"4k3/8/8/8/8/8/8/4K3 w - a3 0 1", White, 0, 0, 0x20, NoSquare},
        {"4k3/8/8/8/8/8/8/4K3 w KQ", White, 0x0A, 0x0A, NoSquare, NoSquare},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", White, 0, 0, 0x53, 0x53},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3", Black, 0, 0, 0x23, 0x23},
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6", Black, 0, 0, 0x53, NoSquare},  // wrong side
        {"4k3/8/3p4/3pP3/8/8/8/4K3 w - d6", White, 0, 0, 0x53, NoSquare},  // square occupied
        // Longer than 79 characters: the counters after the fields are ignored.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -                      "
         "12345678901234567890 98765432109876543210",
         White, 0x1E, 0x1E, NoSquare, NoSquare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(SetPosition(cx, c.text), 0);
        EXPECT_EQ(cx.game.Position.side, c.side);
        EXPECT_EQ(cx.game.Position.castling, c.recordCastling);
        EXPECT_EQ(cx.game.Position.epSquare, c.epSquare);
        EXPECT_EQ(cx.board.RootNode.side, c.side);
        EXPECT_EQ(cx.board.RootNode.otherSide, -c.side);
        EXPECT_EQ(cx.board.RootNode.sideInfo, cx.board.SideInfoOf(c.side));
        EXPECT_EQ(cx.board.RootNode.lineFlags & LineFlag::AllCastling, c.rootCastling);
        EXPECT_EQ(cx.board.RootNode.epSquare, c.rootEpSquare);
        EXPECT_EQ(cx.board.RootNode.nodeFlags, c.rootEpSquare != NoSquare ? NodeFlag::EnPassant : 0);
        EXPECT_EQ(cx.engine->MoveNumber, 21);
        EXPECT_EQ(cx.board.EngineColour, -c.side);
    }
}

// Every malformed text returns -1 and leaves the previous position, RootNode
// and the repetition list exactly as they were.
TEST_F(PositionTest, RejectedTextsLeaveThePreviousPositionIntact) {
    const char* const rejected[] = {
        "",
        "8/8/8/8/8/8/8/K6k",             // no side letter
        "8/8/8/8/8/8/8/K6k ",            // nothing after the board field
        "8/8/8/8/8/8/8/K6k x",           // no such side
        "8/8/8/8/8/8/8/K6k wb",          // side letter not ended by a space
        "8/8/8/8/8/8/8/K6k W x",         // x is no castling letter
        "8/8/8/8/8/8/8/K6k W -K",        // more after "-"
        "8/8/8/8/8/8/8/K6k W nilK",      // more after "nil"
        "8/8/8/8/8/8/8/K6k W KQ e9",     // off the board
        "8/8/8/8/8/8/8/K6k W KQ e",      // rank missing
        "8/8/8/8/8/8/8/K6k W KQ e3x",    // more after the square
        "8/8/8/8/8/8/8/K6k W KQ q1",     // no such file
        "8/8/8/8/8/8/8/K6k W KQ E3",     // file letters are lower case
        "8/8/8/8/8/8/8/K6k W KQ e0",     // no such rank
        "ppppppppp/8/8/8/8/8/8/K6k w",   // nine squares
        "44p/8/8/8/8/8/8/K6k w",         // nine squares
        "7/8/8/8/8/8/8/K6k w",           // seven squares
        "8/8/8/8/8/8/K6k w",             // seven ranks
        "8/8/8/8/8/8/8/K6k/ w",          // a ninth rank begun
        "8/8/8/8/8/8/8/K6k/8 w",         // nine ranks
        "8/8/8/8/8/8/8/K5Ek w",          // E names no piece
        "8/8/8/8/8/8/8/K5xk w",          // nor does x
        "8/8/8/8/8/8/8/K5k9 w",          // 9 is no count of squares
        "8/8/8/8/8/8/8/K6k0 w",          // nor is 0
        "8/8/8/8/8/8/8/7k w",            // no white king
        "k7/8/8/8/8/8/8/K6k w",          // two black kings
        "8/8/8/8/8/8/8/KK5k w",          // two white kings
        "4k3/8/8/8/8/8/8/P3K3 w",        // white pawn on rank 1
        "p3k3/8/8/8/8/8/8/4K3 w",        // black pawn on rank 8
        "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w", // nine white pawns
        "4k3/8/8/8/8/8/PPPPPPPP/1NN1KN2 w",       // third knight with eight pawns
        "qqqqkqqq/qqqqqqqq/8/8/8/8/8/4K3 w",      // fifteen black queens
    };
    ASSERT_EQ(SetPosition(cx, "r3k2r/pppq1ppp/2n5/3pP3/8/8/PPP2PPP/R3K2R w KQkq d6"), 0);
    PushRepetition(*cx.engine, HashKey{1234, 56}, 1);  // a game move played after set-up
    const std::vector<unsigned char> state = GameStateBytes();
    const int moveNumber = cx.engine->MoveNumber, engineColour = cx.board.EngineColour, pieceTotal = cx.board.PieceTotal;
    const std::string white = ListText(White), black = ListText(Black);

    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        ASSERT_EQ(SetPosition(cx, text), -1);
        EXPECT_TRUE(GameStateBytes() == state);
        EXPECT_EQ(cx.engine->MoveNumber, moveNumber);
        EXPECT_EQ(cx.board.EngineColour, engineColour);
        EXPECT_EQ(cx.board.PieceTotal, pieceTotal);
        EXPECT_EQ(ListText(White), white);
        EXPECT_EQ(ListText(Black), black);
    }
}

TEST_F(PositionTest, ExtraPieceTakesAPawnNodeAndStandsAmongThePawns) {
    ASSERT_EQ(SetPosition(cx, "4k3/8/8/8/8/8/PPPPPPP1/1NN1KN2 w"), 0);
    EXPECT_EQ(ListText(White), "Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Nf1 Nb1 Nc1 Ke1");
    EXPECT_EQ(cx.board.Board[SqF1], &cx.board.NodePool[24]);
    EXPECT_EQ(cx.board.NodePool[24].kind, cx.board.WhiteKnightKind());
    EXPECT_EQ(cx.board.NodePool[24].type, KnightType);
    EXPECT_EQ(cx.board.WhiteKnightKind()->onBoard, 3);
    EXPECT_EQ(cx.board.WhitePawnKind()->onBoard, 7);
    EXPECT_EQ(cx.board.NonPawnMaterial, 3 * 191);
    EXPECT_EQ(cx.board.WhiteSide.pawnsOnFile[6], 1);
    EXPECT_EQ(cx.board.WhiteSide.pawnsOnFile[7], 0);
}

TEST_F(PositionTest, KeyCoversPiecesAndSideToMoveOnly) {
    ASSERT_EQ(SetPosition(cx, "4k3/8/8/3pP3/8/8/8/4K3 w - -"), 0);
    const HashKey white{cx.board.RootNode.key, cx.board.RootNode.check};
    EXPECT_EQ(white.key, cx.board.WhiteKingKind()->keyTable[SqE1].key ^ cx.board.BlackKingKind()->keyTable[SqE8].key ^
                             cx.board.WhitePawnKind()->keyTable[0x44].key ^ cx.board.BlackPawnKind()->keyTable[0x43].key);
    EXPECT_EQ(white.key & 0x80000000u, 0u);

    ASSERT_EQ(SetPosition(cx, "4k3/8/8/3pP3/8/8/8/4K3 w KQkq d6"), 0);
    EXPECT_EQ((HashKey{cx.board.RootNode.key, cx.board.RootNode.check}), white);

    ASSERT_EQ(SetPosition(cx, "4k3/8/8/3pP3/8/8/8/4K3 b"), 0);
    EXPECT_EQ(cx.board.RootNode.key, white.key | 0x80000000u);
    EXPECT_EQ(cx.board.RootNode.check, white.check);
    EXPECT_EQ(cx.engine->RepetitionList.keys[0], (HashKey{cx.board.RootNode.key, cx.board.RootNode.check}));
}

TEST_F(PositionTest, MatingMaterialSetsTheCannotWinBits) {
    struct Case { const char* text; int32_t bits; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w", 0x60},
        {"4kn2/8/8/8/8/8/8/1N2K3 w", 0x60},
        {"4k3/8/8/8/8/8/8/NN2K3 w", 0x60},
        {"4k3/8/8/8/8/8/8/1NB1K3 w", 0x40},
        {"4k3/8/8/8/8/8/8/1BB1K3 w", 0x40},
        {"4k3/8/8/8/8/8/8/R3K3 w", 0x40},
        {"4k3/p7/8/8/8/8/8/4K3 w", 0x20},
        {"3qk3/8/8/8/8/8/8/4K3 w", 0x20},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(SetPosition(cx, c.text), 0);
        EXPECT_EQ(cx.board.RootNode.lineFlags & 0x60, c.bits);
    }
}

TEST_F(PositionTest, NoWinRuleOptionGivesEachColourItsBit) {
    ASSERT_EQ(SetPosition(cx, nullptr), 0);
    EXPECT_EQ(cx.board.WhiteSide.noWinBit, 0x20);
    EXPECT_EQ(cx.board.BlackSide.noWinBit, 0x40);
    cx.engine->CurrentOptions.noWinRule = 0;
    ASSERT_EQ(SetPosition(cx, nullptr), 0);
    EXPECT_EQ(cx.board.WhiteSide.noWinBit, 0);
    EXPECT_EQ(cx.board.BlackSide.noWinBit, 0);
}

// The writer gives back the text a position was set up from, for every
// field: both sides to move, partial and no castling rights, en passant.
TEST_F(PositionTest, WrittenTextReadsBackAsTheSamePosition) {
    const char* const texts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6",
        "r3k2r/8/8/8/3pP3/8/8/R3K3 b Qk e3",
        "8/5k2/8/8/8/8/1K6/8 b - -",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ASSERT_EQ(SetPosition(cx, text), 0);
        EXPECT_STREQ(WritePositionText(cx, cx.board.RootNode).c_str(), text);
    }
}

}  // namespace
}  // namespace vigil
