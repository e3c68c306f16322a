#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "game/keys.h"
#include "game/position.h"
#include "host/interface_state.h"
#include "search/repetition.h"

namespace vigil {
namespace {

std::string SquareName(int square) {
    return {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
}

// The list of a colour as "Pa2 Pb2 ..." in list order.
std::string ListText(int colour) {
    std::string text;
    for (PieceNode* node : PiecesOf(colour)) {
        if (!text.empty()) text += ' ';
        text += static_cast<char>(node->letter);
        text += SquareName(node->square);
    }
    return text;
}

class PositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentOptions = DefaultOptions;
        BuildKeyTables();
    }
};

TEST_F(PositionTest, StartPositionListsRunFromPawnsToKing) {
    ASSERT_EQ(SetPosition(nullptr), 0);
    EXPECT_EQ(ListText(White), "Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 Nb1 Ng1 Bc1 Bf1 Ra1 Rh1 Qd1 Ke1");
    EXPECT_EQ(ListText(Black), "ph7 pg7 pf7 pe7 pd7 pc7 pb7 pa7 ng8 nb8 bf8 bc8 rh8 ra8 qd8 ke8");
    EXPECT_EQ(RootNode.side, White);
    EXPECT_EQ(RootNode.lineFlags & LineFlag::AllCastling, LineFlag::AllCastling);
    EXPECT_EQ(RootNode.nodeFlags, 0);
    EXPECT_EQ(MoveNumber, 1);
    EXPECT_EQ(EngineColour, Black);
    EXPECT_EQ(PieceTotal, 32);
    EXPECT_EQ(NonPawnMaterial, 2 * (2 * 191 + 2 * 205 + 2 * 306 + 606));
    EXPECT_EQ(RepetitionList.count, 1);
    EXPECT_EQ(RepetitionList.keys[0], (HashKey{RootNode.key, RootNode.check}));
}

TEST_F(PositionTest, SentinelsFillTheBoardOutsideTheSquares) {
    ASSERT_EQ(SetPosition(nullptr), 0);
    for (int index = -128; index <= 255; ++index) {
        if (IsOnBoard(index)) continue;
        if (index == NoSquare)
            EXPECT_EQ(Board[index], EmptyNode);
        else
            EXPECT_EQ(Board[index], &BorderNode) << index;
    }
}

TEST_F(PositionTest, ExplicitStartTextCountsAsMoveTwentyOne) {
    ASSERT_EQ(SetPosition(StartPositionText), 0);
    EXPECT_EQ(MoveNumber, 21);
}

}  // namespace
}  // namespace vigil
