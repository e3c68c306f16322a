// The incremental pawn-file and rook terms, case by case.
#include "board/incremental.h"

#include <gtest/gtest.h>

#include "board/board.h"
#include "support/board_helpers.h"
#include "support/test_context.h"

namespace vigil {
namespace {

using testing_support::M;
using testing_support::ExpectEveryPawnScores;
using testing_support::SetUpBoard;

// Gives both sides and all files the same penalties, so an expected value depends on the pawn
// structure and not on which file is used. With isolated = 3 the group penalty is 2 * 3 + 16 = 22,
// with 9 it is 34. The tests call it after SetUpBoard, so the terms are in place for the pawn
// change and not for the set-up.
void SetFileTerms(int isolated) {
    for (int side = 0; side < 2; ++side)
        for (int file = 0; file < 8; ++file) {
            cx.board.IsolatedPawnPenalty[side][file] = static_cast<int16_t>(isolated);
            cx.board.IsolatedGroupPenalty[side][file] = static_cast<int16_t>(2 * isolated + 16);
        }
    cx.board.OpenFileBonus = 10;
    cx.board.HalfOpenFileBonus = 6;
}

TEST(IncrementalTest, PawnsEnteringAndLeavingFiles) {
    enum Op { Enters, Leaves };
    struct Case {
        const char* what;
        const char* text;
        Op op;
        int side, file, isolated;
        // Seen from the side whose pawn moves, so a black pawn that harms black's structure gives
        // a negative number.
        int32_t expected;
        int countAfter;
    };
    // A pawn that joins a lone isolated one swaps the single penalty for the group penalty: 3 - 22
    // = -19, or 9 - 34 = -25 with the heavier one. Where a neighbour stands beside the pair, the
    // expected change is 16, the part of the group penalty that does not grow with isolated.
    const Case cases[] = {
        {"a-file arrival frees a lone b pawn; file -1 reads 0", "4k3/8/8/8/8/8/1P6/4K3 w - -", Enters, White, 0, 3, +3, 1},
        {"a-file arrival frees a b group", "4k3/8/8/8/8/1P6/1P6/4K3 w - -", Enters, White, 0, 3, +22, 1},
        {"b pawn still has c: nothing freed", "4k3/8/8/8/8/8/1PP5/4K3 w - -", Enters, White, 0, 3, 0, 1},
        {"arriving alone: isolated itself", "4k3/8/8/8/8/8/P7/4K3 w - -", Enters, White, 4, 3, -3, 1},
        {"black pawn joins a lone isolated pawn", "4k3/3p4/8/8/8/8/8/4K3 b - -", Enters, Black, 3, 3, -19, 2},
        {"the same with the heavier penalty", "4k3/3p4/8/8/8/8/8/4K3 b - -", Enters, Black, 3, 9, -25, 2},
        {"joining a pawn with neighbours", "4k3/2pp4/8/8/8/8/8/4K3 b - -", Enters, Black, 3, 3, -16, 2},
        {"leaving a doubled isolated pair", "4k3/8/8/8/8/3P4/3P4/4K3 w - -", Leaves, White, 3, 3, +19, 1},
        {"leaving a doubled pair with a neighbour", "4k3/8/8/8/8/3P4/2PP4/4K3 w - -", Leaves, White, 3, 3, +16, 1},
        {"leaving isolates the h-file neighbour", "4k3/8/8/8/8/8/6PP/4K3 w - -", Leaves, White, 6, 3, -3, 0},
        {"leaving isolates both neighbours", "4k3/8/8/8/8/8/2PPP3/4K3 w - -", Leaves, White, 3, 3, -6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUpBoard(c.text);
        SetFileTerms(c.isolated);
        // The functions get a side and a file but no move. The position therefore shows the pawns
        // as they stand before the arrival or the departure, and the count on the file goes up or
        // down by one.
        const int32_t result = c.op == Enters ? PawnEntersFile(cx, c.side, c.file) : PawnLeavesFile(cx, c.side, c.file);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(cx.board.SideInfoOf(c.side)->pawnsOnFile[c.file], c.countAfter);
        // The counts have an extra entry on each side of the board, so the neighbours of the
        // a-file and the h-file can be read without a bounds test. Both must stay 0: a count there
        // would look like a neighbouring pawn and hide an isolated one.
        EXPECT_EQ(cx.board.SideInfoOf(c.side)->pawnsOnFile[-1], 0);
        EXPECT_EQ(cx.board.SideInfoOf(c.side)->pawnsOnFile[8], 0);
    }
}

TEST(IncrementalTest, RooksGainTheirFileBonusWhenTheLastOwnPawnLeaves) {
    struct Case {
        const char* text;
        int32_t rookBonus;
    };
    const Case cases[] = {
        {"4k3/3p4/8/8/8/8/3P4/3RK3 w - -", 6},   // half-open: the enemy still has a pawn there
        {"4k3/8/8/8/8/8/3P4/3RK3 w - -", 10},    // open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUpBoard(c.text);
        SetFileTerms(3);
        PieceNode* rook = cx.board.Board[0x03];
        const int32_t before = rook->score;
        // The departing pawn was isolated, so its penalty of 3 is lifted and the rook's bonus is
        // added: 3 + 6 = 9 on the half-open file, 3 + 10 = 13 on the open one.
        EXPECT_EQ(PawnLeavesFile(cx, White, 3), 3 + c.rookBonus);
        EXPECT_EQ(rook->score, before + c.rookBonus);
        // And lose it again when a pawn comes back.
        EXPECT_EQ(PawnEntersFile(cx, White, 3), -3 - c.rookBonus);
        EXPECT_EQ(rook->score, before);
    }
    // A black rook's change is seen from black in the pawn terms, from white in RescoreRooksOnFile.
    SetUpBoard("3rk3/3p4/8/8/8/8/8/4K3 b - -");
    SetFileTerms(3);
    EXPECT_EQ(PawnLeavesFile(cx, Black, 3), 3 + 10);
    EXPECT_EQ(cx.board.Board[0x73]->score, 306 + 10);
    // The stored score goes back to the plain rook value while black's count on the d-file stays
    // at 0. RescoreRooksOnFile then finds the same 10 points to add again and returns them with
    // white's sign.
    cx.board.Board[0x73]->score = 306;
    EXPECT_EQ(RescoreRooksOnFile(cx, 3), -10);
}

TEST(IncrementalTest, ACapturedRookIsNotRescored) {
    SetUpBoard("3rk3/8/8/8/8/8/8/3RK3 b - -");
    PieceNode* whiteRook = cx.board.Board[0x03];
    SearchNode child{};
    MakeMove(cx, cx.board.RootNode, M("d8d1"), child);
    // The captured rook's square has 8 added: d1 is 0x03, and 0x03 + 8 = 0x0B. Its low four bits
    // are now 11, which is no real file, so a search for rooks on file 3 passes it by.
    ASSERT_EQ(whiteRook->square, 0x0B);
    const int32_t capturedScore = whiteRook->score;
    // Set after the move, so neither rook's score holds this bonus yet. If the captured rook were
    // rescored too, its +10 for white would cancel black's and the result would be 0.
    cx.board.OpenFileBonus = 10;
    // Only the black rook now on d1 is rescored: +10 for black, seen from white.
    EXPECT_EQ(RescoreRooksOnFile(cx, 3), -10);
    EXPECT_EQ(whiteRook->score, capturedScore);
    UnmakeMove(cx, child);
}

TEST(IncrementalTest, ShiftPawnValueStepsBothKindsAndEveryPawn) {
    SetUpBoard("4k3/ppp5/8/8/8/8/PPPPP3/4K3 w - -");
    // The sign of the last argument picks the direction, and its size does not matter: 100 moves
    // the value by 5, from 52 to 57. White has five pawns against three, so the gain is (5 - 3) *
    // 5 = 10 for white.
    EXPECT_EQ(ShiftPawnValue(cx, White, +100), 10);
    EXPECT_EQ(cx.board.WhitePawnKind()->currentValue, 57);
    EXPECT_EQ(cx.board.BlackPawnKind()->currentValue, 57);
    ExpectEveryPawnScores(57);
    EXPECT_EQ(ShiftPawnValue(cx, Black, -100), 10);  // (5 - 3) * -5, seen from black
    EXPECT_EQ(ShiftPawnValue(cx, Black, +100), -10);
    EXPECT_EQ(ShiftPawnValue(cx, White, 0), -10);    // not positive: a step down
    EXPECT_EQ(cx.board.WhitePawnKind()->currentValue, 52);
}

TEST(IncrementalTest, RescoreRookAddsTheBonusOfItsFile) {
    SetUpBoard("4k3/p7/8/8/8/8/1P6/RR2K3 w - -");
    SetFileTerms(3);
    // Changed after the set-up, so the stored score of 306 does not hold these 4 points until the
    // first RescoreRook call brings them in.
    cx.board.WhiteRookKind()->squareTable[0x00] = 4;
    EXPECT_EQ(RescoreRook(cx, cx.board.Board[0x00]), 4 + 6);   // a-file: only a black pawn
    EXPECT_EQ(cx.board.Board[0x00]->score, 306 + 4 + 6);
    EXPECT_EQ(RescoreRook(cx, cx.board.Board[0x01]), 0);       // b-file: own pawn
    // The result is the change and not the total, so a second call with nothing altered returns 0.
    EXPECT_EQ(RescoreRook(cx, cx.board.Board[0x00]), 0);
}

}  // namespace
}  // namespace vigil
