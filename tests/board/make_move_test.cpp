// Make and unmake: what a move changes, and that everything comes back.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/board.h"
#include "board/move_generation.h"
#include "support/board_helpers.h"
#include "support/test_context.h"

namespace vigil {
namespace {

using testing_support::ExpectEveryPawnScores;
using testing_support::ExpectRestored;
using testing_support::ListText;
using testing_support::M;
using testing_support::MakeChecked;
using testing_support::SetUpBoard;

// The top bit of the 32-bit key tells whose move it is. Each ply flips it, a null move included,
// while the second hash word, check, takes no part in this.
constexpr uint32_t SideBit = 0x80000000u;

TEST(MakeMoveTest, DoubleStepSetsEnPassantAndChangesTheKeyByThePawnAndTheSide) {
    SetUpBoard(nullptr);
    SearchNode child{};
    BoardSnapshot before;
    MakeChecked(cx.board.RootNode, M("e2e4"), child, before);
    EXPECT_EQ(child.nodeFlags, NodeFlag::EnPassant);
    // Squares hold the rank in the high four bits and the file in the low four, so 0x24 is e3, the
    // square the pawn passed over.
    EXPECT_EQ(child.epSquare, 0x24);
    EXPECT_EQ(child.reversibleCount, 0);
    EXPECT_EQ(child.side, Black);
    EXPECT_EQ(child.otherSide, White);
    EXPECT_EQ(child.sideInfo, &cx.board.BlackSide);
    EXPECT_EQ(child.parent, &cx.board.RootNode);
    // A new child starts with no pending moves and with its generation cursor at the head of the
    // list of the side now to move, ready for move generation.
    EXPECT_EQ(child.pendingTop, child.pending);
    EXPECT_EQ(child.genCursor, &cx.board.BlackSide.head);
    EXPECT_EQ(child.hintTo, NoSquare);
    // A move keeps its target in the high byte and its origin in the low byte: e4 is 0x34 and e2
    // is 0x14, which gives 0x3414.
    EXPECT_EQ(child.lastMove(), 0x3414);
    const KeyEntry* pawnKeys = cx.board.WhitePawnKind()->keyTable;
    // The pawn's entry for e2 is taken out and the one for e4 put in, both by exclusive or, so the
    // order does not matter.
    EXPECT_EQ(child.key, cx.board.RootNode.key ^ pawnKeys[0x14].key ^ pawnKeys[0x34].key ^ SideBit);
    EXPECT_EQ(child.check, cx.board.RootNode.check ^ pawnKeys[0x14].check ^ pawnKeys[0x34].check);
    UnmakeMove(cx, child);
    ExpectRestored(before);
}

TEST(MakeMoveTest, StaticScoreIsTheNegatedGainPlusTheSideToMoveBonus) {
    SetUpBoard(nullptr);
    cx.board.SideToMoveBonus = 20;
    cx.board.RootNode.staticScore = 7;
    cx.board.WhiteKnightKind()->squareTable[0x06] = 3;   // g1
    cx.board.WhiteKnightKind()->squareTable[0x25] = 15;  // f3
    // The table was changed after the set-up, so the knight's stored score is brought into line by
    // hand. Otherwise the move would take away a value that does not match the table.
    cx.board.Board[0x06]->score = 3 + 191;
    SearchNode child{};
    MakeMove(cx, cx.board.RootNode, M("g1f3"), child);
    EXPECT_EQ(cx.board.Board[0x25]->score, 15 + 191);
    EXPECT_EQ(child.savedPieceScore, 3 + 191);
    // The child is scored from the opponent's side. The knight goes from 194 to 206, a gain of 12
    // for white, so the result is 20 - 7 - 12 = 1.
    EXPECT_EQ(child.staticScore, 20 - 7 - (15 + 191) + (3 + 191));
    EXPECT_EQ(child.reversibleCount, 1);
    UnmakeMove(cx, child);
    // The old score comes back from savedPieceScore, which is why MakeMove has to fill that field
    // before it rescores the piece.
    EXPECT_EQ(cx.board.Board[0x06]->score, 3 + 191);
}

TEST(MakeMoveTest, EnPassantRemovesThePawnBehindAndUnmakePutsItBack) {
    SetUpBoard("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
    // The victim stands on d5 (0x43) while the capturing pawn lands on d6 (0x53). This is the
    // capture where the emptied square is not the target, so both squares are checked after the
    // move and after unmake.
    PieceNode* victim = cx.board.Board[0x43];
    SearchNode child{};
    BoardSnapshot before;
    MakeChecked(cx.board.RootNode, M("e5d6"), child, before);
    EXPECT_EQ(child.captured, victim);
    EXPECT_EQ(cx.board.Board[0x43], cx.board.EmptyNode());
    EXPECT_EQ(cx.board.Board[0x53]->code, WhitePawnCode);
    EXPECT_EQ(child.nodeFlags & NodeFlag::Special, NodeFlag::Special);
    EXPECT_EQ(cx.board.BlackSide.pawnsOnFile[3], 0);
    // The white pawn changes files as it captures: it leaves the e-file and is counted on the
    // d-file, where black's own count drops to 0.
    EXPECT_EQ(cx.board.WhiteSide.pawnsOnFile[3], 1);
    UnmakeMove(cx, child);
    EXPECT_EQ(cx.board.Board[0x43], victim);
    EXPECT_EQ(cx.board.Board[0x53], cx.board.EmptyNode());
    ExpectRestored(before);
}

TEST(MakeMoveTest, UnderPromotionWithCaptureTurnsThePawnNodeIntoAKnight) {
    SetUpBoard("4k2r/6P1/8/8/8/8/8/4K3 w - -");
    PieceNode* pawn = cx.board.Board[0x66];
    SearchNode child{};
    BoardSnapshot before;
    // The low byte 0x66 is g7. The high byte is not a plain square here: it keeps file 7, but its
    // upper four bits hold 0xA in place of the rank, which marks the promotion. Code that needs
    // the target must go through ToSquareOf, which the next test uses.
    MakeChecked(cx.board.RootNode, 0xA766, child, before);  // g7xh8, knight
    // The pawn's node is turned into the knight and no other node is taken, so a pointer held from
    // before the move stays good through make and unmake.
    EXPECT_EQ(pawn->kind, cx.board.WhiteKnightKind());
    EXPECT_EQ(pawn->type, KnightType);
    EXPECT_EQ(cx.board.Board[0x77], pawn);
    EXPECT_EQ(ListText(White), "Nh8 Ke1");  // still in the pawn part of the list
    EXPECT_EQ(cx.board.WhitePawnKind()->onBoard, 0);
    EXPECT_EQ(cx.board.WhiteKnightKind()->onBoard, 1);
    // The captured rook takes its 306 away and the new knight brings 191: 306 - 306 + 191 = 191.
    EXPECT_EQ(cx.board.NonPawnMaterial, 191);
    EXPECT_EQ(child.nodeFlags & NodeFlag::Special, NodeFlag::Special);
    UnmakeMove(cx, child);
    EXPECT_EQ(pawn->kind, cx.board.WhitePawnKind());
    EXPECT_EQ(cx.board.WhiteSide.pawnsOnFile[6], 1);
    // The pawn became a knight on arrival, so the h-file count must not have gained a pawn that
    // unmake would then leave behind.
    EXPECT_EQ(cx.board.WhiteSide.pawnsOnFile[7], 0);
    EXPECT_EQ(cx.board.NonPawnMaterial, 306);
    ExpectRestored(before);
}

TEST(MakeMoveTest, EveryPromotionEncodingGivesItsPieceAndComesBack) {
    struct Case {
        const char* text;
        const char* move;
        PieceKind* kind;
    };
    // The kind pointers are read before SetUpBoard runs for the first case. They stay usable
    // because the kinds belong to the board object itself, which each set-up fills again in place.
    const Case cases[] = {
        {"4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8q", cx.board.WhiteQueenKind()},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8r", cx.board.WhiteRookKind()},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8b", cx.board.WhiteBishopKind()},
        {"4k3/P7/8/8/8/8/8/4K3 w - -", "a7a8n", cx.board.WhiteKnightKind()},
        {"4k3/8/8/8/8/8/7p/4K3 b - -", "h2h1q", cx.board.BlackQueenKind()},
        {"4k3/8/8/8/8/8/7p/4K3 b - -", "h2h1r", cx.board.BlackRookKind()},
        {"4k3/8/8/8/8/8/7p/4K3 b - -", "h2h1b", cx.board.BlackBishopKind()},
        {"4k3/8/8/8/8/8/7p/4K3 b - -", "h2h1n", cx.board.BlackKnightKind()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        SetUpBoard(c.text);
        const Move move = M(c.move);
        PieceNode* pawn = cx.board.Board[FromSquareOf(move)];
        SearchNode child{};
        BoardSnapshot before;
        MakeChecked(cx.board.RootNode, move, child, before);
        EXPECT_EQ(pawn->kind, c.kind);
        EXPECT_EQ(cx.board.Board[ToSquareOf(move)], pawn);
        EXPECT_EQ(c.kind->onBoard, 1);
        // The promoted piece is the sole piece besides kings and pawns, so the total must equal
        // its base value exactly.
        EXPECT_EQ(cx.board.NonPawnMaterial, c.kind->baseValue);
        // A promotion from a pure pawn ending leaves it: pawns lose their +5.
        EXPECT_EQ(child.nodeFlags & NodeFlag::PawnEndingBoundary, NodeFlag::PawnEndingBoundary);
        // SetUpBoard leaves pawns at 52 even in a position with nothing but pawns and kings, so
        // leaving the pawn ending takes them to 47. The kind's value changes for both colours,
        // though one side has no pawn.
        EXPECT_EQ(cx.board.WhitePawnKind()->currentValue, 52 - 5);
        EXPECT_EQ(cx.board.BlackPawnKind()->currentValue, 52 - 5);
        // No other pawn is left, so the mover's gain is exactly the new piece
        // for its pawn: the step it took as a pawn must not stay in the score.
        EXPECT_EQ(child.staticScore, -(c.kind->baseValue - 52));
        UnmakeMove(cx, child);
        EXPECT_EQ(cx.board.WhitePawnKind()->currentValue, 52);
        ExpectRestored(before);
    }
}

TEST(MakeMoveTest, CapturingTheLastPieceEntersThePawnEndingAndUnmakeLeavesIt) {
    SetUpBoard("4k3/pp6/8/8/8/8/PPP5/3rK3 w - -");
    SearchNode child{};
    BoardSnapshot before;
    MakeChecked(cx.board.RootNode, M("e1d1"), child, before);
    // The king takes the rook, so the total falls from 306 to 0. Reaching 0 is what steps the
    // pawns up, from 52 to 57, in both kinds and in the score of each pawn on the board.
    EXPECT_EQ(cx.board.NonPawnMaterial, 0);
    EXPECT_EQ(child.nodeFlags & NodeFlag::PawnEndingBoundary, NodeFlag::PawnEndingBoundary);
    EXPECT_EQ(cx.board.WhitePawnKind()->currentValue, 57);
    EXPECT_EQ(cx.board.BlackPawnKind()->currentValue, 57);
    ExpectEveryPawnScores(57);
    // The rook's 306 leaves; three white pawns against two gain 5 for white,
    // seen from black (the side to move).
    EXPECT_EQ(child.staticScore, -306 - 5);
    UnmakeMove(cx, child);
    EXPECT_EQ(cx.board.WhitePawnKind()->currentValue, 52);
    EXPECT_EQ(cx.board.BlackPawnKind()->currentValue, 52);
    ExpectRestored(before);
}

TEST(MakeMoveTest, CapturedPieceSquareMovesOffTheFiles) {
    SetUpBoard("4k3/6r1/8/8/8/8/8/4K1R1 w - -");
    PieceNode* rook = cx.board.Board[0x66];
    SearchNode child{};
    BoardSnapshot before;
    MakeChecked(cx.board.RootNode, M("g1g7"), child, before);
    // The captured piece keeps its node, but 8 is added to its square: g7 is 0x66, so it becomes
    // 0x6E. The low four bits are then 14, and a comparison by file can no longer match it.
    EXPECT_EQ(rook->square, 0x6E);
    EXPECT_NE(rook->square & 15, 6);
    EXPECT_EQ(ListText(Black), "ke8");
    EXPECT_EQ(cx.board.BlackRookKind()->onBoard, 0);
    // Kings count as pieces here: the two kings and the white rook make 3.
    EXPECT_EQ(cx.board.PieceTotal, 3);
    UnmakeMove(cx, child);
    EXPECT_EQ(rook->square, 0x66);
    ExpectRestored(before);
}

TEST(MakeMoveTest, CaptureOfTheFirstPieceOfAListRestoresTheList) {
    SetUpBoard("4k3/8/8/7p/8/8/8/4K2R w - -");
    // The h5 pawn must come first in black's list, or the capture would not test the link from the
    // list head.
    ASSERT_EQ(ListText(Black), "ph5 ke8");
    SearchNode child{};
    BoardSnapshot before;
    MakeChecked(cx.board.RootNode, M("h1h5"), child, before);
    EXPECT_EQ(ListText(Black), "ke8");
    // The head is a node of its own and not a piece. Taking out the first piece therefore joins
    // the head and the next piece in both directions, with no special case for the front.
    EXPECT_EQ(cx.board.BlackSide.head.next, cx.board.KingNodeOf(Black));
    EXPECT_EQ(cx.board.KingNodeOf(Black)->prev, &cx.board.BlackSide.head);
    UnmakeMove(cx, child);
    EXPECT_EQ(ListText(Black), "ph5 ke8");
    ExpectRestored(before);
}

TEST(MakeMoveTest, CapturingTheKingDecidesTheLineAndUnmakeRestoresIt) {
    // The king is the last piece of its list (here also the only one).
    SetUpBoard("4k3/8/8/8/8/8/8/K3R3 w - -");
    BoardSnapshot before;
    CaptureBoardState(cx, before);
    SearchNode child{};
    MakeMove(cx, cx.board.RootNode, M("e1e8"), child);
    EXPECT_EQ(child.lineFlags & LineFlag::Decided, LineFlag::Decided);
    // The score belongs to the side to move, which has just lost its king, so it is the lowest one
    // and not the gain from a captured piece.
    EXPECT_EQ(child.staticScore, -MaxScore);
    // A list ends at the board's empty node and not at a null pointer, so an empty list has its
    // head pointing there.
    EXPECT_EQ(cx.board.BlackSide.head.next, cx.board.EmptyNode());
    UnmakeMove(cx, child);
    ExpectRestored(before);
    EXPECT_EQ(ListText(Black), "ke8");
    EXPECT_EQ(cx.board.KingNodeOf(Black)->next, cx.board.EmptyNode());
}

TEST(MakeMoveTest, CastlingMovesTheRookClearsBothRightsAndComesBack) {
    SetUpBoard("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    // Set after the set-up and with a value of its own, so a static score of -9 can come from
    // nothing but the castling.
    cx.board.CastlingBonus = 9;
    struct Case { const char* move; Square rookFrom, rookTo; int32_t clearedRights; };
    // Castling to either side costs white both rights, since the king has moved. Black's two
    // rights must remain.
    const Case cases[] = {
        {"e1g1", 0x07, 0x05, LineFlag::WhiteKingSide | LineFlag::WhiteQueenSide},
        {"e1c1", 0x00, 0x03, LineFlag::WhiteKingSide | LineFlag::WhiteQueenSide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        PieceNode* rook = cx.board.Board[c.rookFrom];
        SearchNode child{};
        BoardSnapshot before;
        MakeChecked(cx.board.RootNode, M(c.move), child, before);
        EXPECT_EQ(cx.board.Board[c.rookTo], rook);
        EXPECT_EQ(cx.board.Board[c.rookFrom], cx.board.EmptyNode());
        EXPECT_EQ(child.lineFlags & LineFlag::AllCastling, LineFlag::AllCastling & ~c.clearedRights);
        // The king's score is unchanged (tables are zero), the rook's too: only the bonus.
        EXPECT_EQ(child.staticScore, -9);
        UnmakeMove(cx, child);
        EXPECT_EQ(cx.board.Board[c.rookFrom], rook);
        ExpectRestored(before);
    }
    // Black castles too.
    SearchNode white{}, black{};
    // A white rook move hands the turn to black, so that black's castling can be tried from a node
    // below the root.
    MakeMove(cx, cx.board.RootNode, M("a1b1"), white);
    // MakeMove is followed by this call to bring the child's key up to date. It is needed here
    // because this node is the parent of the next move, whose key is built from it.
    UpdateHashKey(cx, white);
    BoardSnapshot before;
    MakeChecked(white, M("e8c8"), black, before);
    EXPECT_EQ(cx.board.Board[0x73]->kind, cx.board.BlackRookKind());
    EXPECT_EQ(black.lineFlags & (LineFlag::BlackKingSide | LineFlag::BlackQueenSide), 0);
    UnmakeMove(cx, black);
    ExpectRestored(before);
    // Moves come back in reverse order: black's castling first, then white's rook move.
    UnmakeMove(cx, white);
}

TEST(MakeMoveTest, NullMoveSwapsTheSideAndLeavesTheBoard) {
    SetUpBoard(nullptr);
    SearchNode child{};
    BoardSnapshot before;
    CaptureBoardState(cx, before);
    MakeMove(cx, cx.board.RootNode, NullMove, child);
    UpdateHashKey(cx, child);
    EXPECT_EQ(child.side, Black);
    // Nothing is captured, and that is shown by the empty node and not by a null pointer, so code
    // that reads captured needs no extra test.
    EXPECT_EQ(child.captured, cx.board.EmptyNode());
    EXPECT_EQ(child.savedPieceScore, 0);
    // A null move counts as a reversible ply, just as a quiet piece move does.
    EXPECT_EQ(child.reversibleCount, cx.board.RootNode.reversibleCount + 1);
    EXPECT_EQ(child.lastMove(), NullMove);
    EXPECT_EQ(child.key, cx.board.RootNode.key ^ SideBit);
    EXPECT_EQ(child.check, cx.board.RootNode.check);
    BoardSnapshot during;
    CaptureBoardState(cx, during);
    // An empty text means that no difference was found. The state is compared while the null move
    // is still made, since a check after unmake alone would miss a change that was put back.
    EXPECT_EQ(CompareBoardStates(before, during), "");
    UnmakeMove(cx, child);
    ExpectRestored(before);
}

TEST(MakeMoveTest, SixthReversalDecidesTheLineAsADraw) {
    SetUpBoard(nullptr);
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
    // Both knights go out and back twice. From f3g1 on, each ply takes back the same side's
    // previous move, so the run goes 1, 2, 3, 4, 5, 6 over indices 2 to 7 and the line is decided
    // at the sixth.
    SearchNode nodes[9]{};
    SearchNode* parent = &cx.board.RootNode;
    int run[8];
    for (int i = 0; i < 8; ++i) {
        MakeMove(cx, *parent, M(moves[i]), nodes[i]);
        run[i] = nodes[i].reversalRun;
        // Each node becomes the parent of the next and is linked to by it, so the whole array must
        // stay alive until the moves are unmade.
        parent = &nodes[i];
        if (nodes[i].lineFlags & LineFlag::Decided) break;
    }
    // The third ply is the first reversal (and the third reversible ply).
    EXPECT_EQ(run[2], 1);
    EXPECT_EQ(run[6], 5);
    EXPECT_EQ(run[7], 6);
    EXPECT_EQ(nodes[6].lineFlags & LineFlag::Decided, 0);
    EXPECT_EQ(nodes[7].lineFlags & LineFlag::Decided, LineFlag::Decided);
    EXPECT_EQ(nodes[7].staticScore, 0);
    // The last move made has to be unmade first, because each unmake expects the board as its own
    // move left it.
    for (int i = 7; i >= 0; --i) UnmakeMove(cx, nodes[i]);
    EXPECT_EQ(BoardIsOk(cx), "");
    EXPECT_EQ(testing_support::ListText(White), "Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 Nb1 Ng1 Bc1 Bf1 Ra1 Rh1 Qd1 Ke1");
}

TEST(MakeMoveTest, HundredthReversiblePlyMarksTheSideToMoveUnableToWin) {
    SetUpBoard("4k3/4p3/8/8/8/8/4P3/4K1N1 w - -");
    // Set by hand to stand one ply before the limit: the quiet knight move takes the count to 100,
    // and black, now to move, gets the mark.
    cx.board.RootNode.reversibleCount = 99;
    SearchNode child{};
    MakeMove(cx, cx.board.RootNode, M("g1f3"), child);
    EXPECT_EQ(child.reversibleCount, 100);
    EXPECT_EQ(child.lineFlags & (LineFlag::WhiteCannotWin | LineFlag::BlackCannotWin), LineFlag::BlackCannotWin);
    UnmakeMove(cx, child);
    // A pawn move at that count marks nothing and starts the count again.
    MakeMove(cx, cx.board.RootNode, M("e2e3"), child);
    EXPECT_EQ(child.reversibleCount, 0);
    EXPECT_EQ(child.lineFlags & (LineFlag::WhiteCannotWin | LineFlag::BlackCannotWin), 0);
    UnmakeMove(cx, child);
}

TEST(MakeMoveTest, CaptureSetsMatingMaterialBitsAndSettlesTheDrawAdjustment) {
    struct Case { int engineColour; int32_t adjustment; };
    // The score is seen from black, who is to move after the capture. The expected values are -52
    // - 12 = -64 when the engine is white and -52 + 12 = -40 when it is black.
    for (const Case c : {Case{White, -12}, Case{Black, +12}}) {
        SCOPED_TRACE(c.engineColour);
        // White: king and knight (cannot win already); black: king and pawn.
        SetUpBoard("4k3/8/8/8/5N2/3p4/8/4K3 w - -");
        ASSERT_EQ(cx.board.RootNode.lineFlags & (LineFlag::WhiteCannotWin | LineFlag::BlackCannotWin), LineFlag::WhiteCannotWin);
        cx.board.DrawAdjustment = 12;
        cx.board.EngineColour = c.engineColour;
        cx.board.RootNode.lineFlags |= LineFlag::DrawAdjustPending;
        SearchNode child{};
        MakeMove(cx, cx.board.RootNode, M("f4e2"), child);
        EXPECT_NE(child.lineFlags & LineFlag::DrawAdjustPending, 0);  // a quiet move keeps it pending
        UnmakeMove(cx, child);
        // This capture leaves black with a bare king and white with king and knight. Neither can
        // win any more, so both marks are set, and the pending adjustment is settled in the same
        // step.
        MakeMove(cx, cx.board.RootNode, M("f4d3"), child);
        EXPECT_EQ(child.lineFlags & LineFlag::DrawAdjustPending, 0);
        EXPECT_EQ(child.lineFlags & (LineFlag::WhiteCannotWin | LineFlag::BlackCannotWin),
                  LineFlag::WhiteCannotWin | LineFlag::BlackCannotWin);
        // The pawn's 52 leaves black; the engine's own gain is lowered by the adjustment.
        EXPECT_EQ(child.staticScore, -52 + c.adjustment);
        UnmakeMove(cx, child);
    }
}

TEST(MakeMoveTest, UpdateCastlingRightsDropsRightsOfMissingRooks) {
    SetUpBoard("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
    // Works on a copy, so the root itself keeps the rights that the move below starts from.
    SearchNode node = cx.board.RootNode;
    node.lineFlags |= LineFlag::AllCastling;
    UpdateCastlingRights(cx, node);
    EXPECT_EQ(node.lineFlags & LineFlag::AllCastling, LineFlag::AllCastling);
    SearchNode child{};
    // One move costs each side its king-side right: white's rook leaves h1 and black's is captured
    // on h8. The queen-side rooks have not moved, so those two rights stay.
    MakeMove(cx, cx.board.RootNode, M("h1h8"), child);
    UpdateCastlingRights(cx, child);
    EXPECT_EQ(child.lineFlags & LineFlag::AllCastling, LineFlag::WhiteQueenSide | LineFlag::BlackQueenSide);
    UnmakeMove(cx, child);
    SetUpBoard("4k3/8/8/8/8/8/8/4K3 w KQkq -");
    // The set-up takes the rights as the text gives them, even with no rook on the board. They
    // hold until UpdateCastlingRights compares them with the pieces.
    EXPECT_EQ(cx.board.RootNode.lineFlags & LineFlag::AllCastling, LineFlag::AllCastling);
    UpdateCastlingRights(cx, cx.board.RootNode);
    EXPECT_EQ(cx.board.RootNode.lineFlags & LineFlag::AllCastling, 0);
}

}  // namespace
}  // namespace vigil
