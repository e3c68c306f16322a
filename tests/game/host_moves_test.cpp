// Game moves played by the host on the root: clocks, history, move number,
// and the refusal of moves the game position does not allow.
#include "game/host_moves.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "search/repetition.h"
#include "search/search_state.h"
#include "support/board_helpers.h"
#include "support/test_context.h"

namespace vigil {
namespace {

using testing_support::M;
using testing_support::SetUpBoard;

// Each test sets up a position with SetUpBoard, plays moves through PlayGameMove on the shared
// context cx, and reads the result back from the root node, the engine record and the board. Moves
// build on each other, so their order within a test matters until SetUpBoard starts a new
// position. After accepted moves, BoardIsOk and SearchNodeIsOk must return an empty string, and
// the newest history entry is compared with RootKey. For refused moves, Capture takes the state
// beforehand and ExpectUnchanged compares it afterwards.
HashKey RootKey() { return HashKey{cx.board.RootNode.key, cx.board.RootNode.check}; }

TEST(HostMovesTest, PawnMoveRestartsTheHistoryAndSwitchesTheClocks) {
    SetUpBoard(nullptr);
    // Read after set-up rather than assumed, so the checks below measure only what the two moves
    // add.
    const int moveNumber = cx.engine->MoveNumber;
    ASSERT_EQ(PlayGameMove(cx, M("e2e4")), 0);
    EXPECT_EQ(cx.board.RootNode.side, Black);
    EXPECT_EQ(cx.board.RootNode.lastMove(), M("e2e4"));
    EXPECT_EQ(cx.board.RootNode.nodeFlags, NodeFlag::EnPassant);
    // 0x24 is e3, the square the pawn passed over: rank index 2 in the high digit, file index 4 in
    // the low one. It is recorded even though no black pawn stands ready to capture there.
    EXPECT_EQ(cx.board.RootNode.epSquare, 0x24);
    // The move changes the root in place instead of adding a child node, so the root must still
    // have no parent and its pending list must be back at its start.
    EXPECT_EQ(cx.board.RootNode.pendingTop, cx.board.RootNode.pending);
    EXPECT_EQ(cx.board.RootNode.parent, nullptr);
    EXPECT_EQ(SearchNodeIsOk(cx, cx.board.RootNode), "");
    // No position from before a pawn move can occur again, so the old entries are dropped and the
    // list holds just the new position.
    EXPECT_EQ(cx.engine->RepetitionList.count, 1);
    EXPECT_EQ(cx.engine->RepetitionList.keys[0], RootKey());
    // The number counts full moves: it stays the same after White's move and goes up by one after
    // Black's reply.
    EXPECT_EQ(cx.engine->MoveNumber, moveNumber);
    EXPECT_FALSE(cx.board.WhiteSide.clock.running);
    EXPECT_TRUE(cx.board.BlackSide.clock.running);

    ASSERT_EQ(PlayGameMove(cx, M("e7e5")), 0);
    EXPECT_EQ(cx.engine->MoveNumber, moveNumber + 1);
    EXPECT_TRUE(cx.board.WhiteSide.clock.running);
    EXPECT_FALSE(cx.board.BlackSide.clock.running);
    EXPECT_EQ(BoardIsOk(cx), "");
}

TEST(HostMovesTest, KnightShufflesGrowTheHistory) {
    SetUpBoard(nullptr);
    const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(PlayGameMove(cx, M(moves[i])), 0) << moves[i];
        // Set-up leaves one entry, so move i brings the count to i + 2 and its key lands at index
        // i + 1. The last move, i = 3, gives a count of 5 and fills index 4.
        EXPECT_EQ(cx.engine->RepetitionList.count, i + 2);
        EXPECT_EQ(cx.engine->RepetitionList.keys[i + 1], RootKey());
    }
    // Back at the start: the same key as the first entry.
    EXPECT_EQ(cx.engine->RepetitionList.keys[4], cx.engine->RepetitionList.keys[0]);
    EXPECT_EQ(cx.board.RootNode.reversibleCount, 4);
    // A capture starts it again.
    SetUpBoard("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
    // King moves lengthen the list first; otherwise a count of one after the capture would not
    // show that it had been restarted.
    ASSERT_EQ(PlayGameMove(cx, M("e1d2")), 0);
    EXPECT_EQ(cx.engine->RepetitionList.count, 2);
    ASSERT_EQ(PlayGameMove(cx, M("e8d7")), 0);
    ASSERT_EQ(PlayGameMove(cx, M("e4d5")), 0);
    EXPECT_EQ(cx.engine->RepetitionList.count, 1);
    EXPECT_EQ(cx.engine->RepetitionList.keys[0], RootKey());
}

TEST(HostMovesTest, CastlingPromotionAndEnPassantAsTheHostSendsThem) {
    SetUpBoard("r3k3/1P6/8/8/8/8/8/R3K2R w KQq -");
    ASSERT_EQ(PlayGameMove(cx, M("e1g1")), 0);
    // 0x05 is f1. The host sends only the king's move, so the rook's jump from h1 has to come from
    // PlayGameMove.
    EXPECT_EQ(cx.board.Board[0x05]->kind, cx.board.WhiteRookKind());
    // Castling on one side uses up both rights, since the king has moved.
    EXPECT_EQ(cx.board.RootNode.lineFlags & (LineFlag::WhiteKingSide | LineFlag::WhiteQueenSide), 0);
    ASSERT_EQ(PlayGameMove(cx, M("e8d8")), 0);
    // The low byte 0x61 is the from-square b7. A plain to-byte for a8 would be 0x70; 0xA0 also
    // carries the choice of piece, yet the knight must land on 0x70.
    ASSERT_EQ(PlayGameMove(cx, 0xA061), 0);  // b7xa8, knight: the shifted to-byte
    EXPECT_EQ(cx.board.Board[0x70]->kind, cx.board.WhiteKnightKind());
    EXPECT_EQ(cx.board.RootNode.lineFlags & LineFlag::BlackQueenSide, 0);  // its rook is gone
    EXPECT_EQ(BoardIsOk(cx), "");
    EXPECT_EQ(SearchNodeIsOk(cx, cx.board.RootNode), "");

    SetUpBoard("4k3/3p4/8/4P3/8/8/8/4K3 b - -");
    ASSERT_EQ(PlayGameMove(cx, M("d7d5")), 0);
    ASSERT_EQ(PlayGameMove(cx, M("e5d6")), 0);
    // 0x43 is d5, where the captured pawn stood. The capturing pawn goes to d6, so this square has
    // to be emptied separately.
    EXPECT_EQ(cx.board.Board[0x43], cx.board.EmptyNode());
    EXPECT_EQ(cx.board.BlackPawnKind()->onBoard, 0);
    EXPECT_EQ(SearchNodeIsOk(cx, cx.board.RootNode), "");
}

// Everything a refused move must leave alone.
struct GameState {
    BoardSnapshot board;
    SearchNode root;
    RepetitionHistory history;
    int32_t moveNumber;
    uint32_t nodeCount;
    // White's clock is at index 0, Black's at index 1.
    Stopwatch clocks[2];
};

void Capture(GameState& state) {
    CaptureBoardState(cx, state.board);
    // A raw copy keeps padding bytes too, which memcmp needs and plain assignment does not
    // promise. Pointers in the copy, such as pendingTop, keep the values they had in the live
    // root, so the copy is for comparing, not for use as a node.
    std::memcpy(static_cast<void*>(&state.root), &cx.board.RootNode, sizeof cx.board.RootNode);
    state.history = cx.engine->RepetitionList;
    state.moveNumber = cx.engine->MoveNumber;
    state.nodeCount = cx.board.NodeCount;
    state.clocks[0] = cx.board.WhiteSide.clock;
    state.clocks[1] = cx.board.BlackSide.clock;
}

void ExpectUnchanged(const GameState& before) {
    GameState after;
    Capture(after);
    EXPECT_EQ(CompareBoardStates(before.board, after.board), "");
    EXPECT_EQ(std::memcmp(&before.root, &after.root, sizeof before.root), 0);
    EXPECT_EQ(before.history.count, after.history.count);
    // Compares the whole array, including slots past the count, so a key written and then
    // abandoned by a refused move shows up.
    EXPECT_EQ(std::memcmp(before.history.keys, after.history.keys, sizeof before.history.keys), 0);
    EXPECT_EQ(before.moveNumber, after.moveNumber);
    EXPECT_EQ(before.nodeCount, after.nodeCount);
    EXPECT_EQ(before.clocks[0].running, after.clocks[0].running);
    EXPECT_EQ(before.clocks[1].running, after.clocks[1].running);
    EXPECT_EQ(before.clocks[0].total, after.clocks[0].total);
}

TEST(HostMovesTest, IllegalMovesAreRefusedAndChangeNothing) {
    struct Case {
        const char* text;
        Move move;
    };
    // A null text means the start position. In the last row the from-byte 0xFC and the to-byte
    // 0x7C both have bit 0x08 set, which no board square has.
    const Case cases[] = {
        {nullptr, M("e3e4")},                                  // empty from-square
        {nullptr, M("e7e5")},                                  // the opponent's piece
        {nullptr, M("e2e5")},                                  // not a move of that pawn
        {nullptr, M("g1g3")},                                  // not a knight move
        {nullptr, M("e1g1")},                                  // castling through pieces
        {nullptr, NullMove},
        {"4k3/8/8/8/8/8/8/4K2R w - -", M("e1g1")},             // no right
        {"4k3/8/8/8/8/8/8/4K2R w K -", M("e1c1")},
        {"4k3/8/8/8/8/8/5r2/4K2R w K -", M("e1g1")},           // through an attacked square
        {"4k3/8/8/8/8/8/6r1/4K2R w K -", M("e1g1")},           // into check
        {"4k3/8/8/8/8/8/4r3/4K2R w K -", M("e1g1")},           // out of check
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - -", M("e2c3")},          // a pinned knight
        {"4k3/8/8/8/8/8/8/r3K3 w - -", M("e1d1")},             // into check
        {"4k3/1P6/8/8/8/8/8/4K3 w - -", static_cast<Move>(0xA061)},  // b7-a8 knight: no capture there
        {"4k3/8/8/8/8/8/1P6/4K3 w - -", static_cast<Move>(0x9111)},  // b2-b1 encoded as a promotion
        {"4k3/8/8/3pP3/8/8/8/4K3 w - -", M("e5d6")},           // en passant without the right
        {"4k3/8/8/8/8/8/8/4K3 w - -", static_cast<Move>(0x7CFC)},   // off-board squares
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.text ? c.text : "start") << " move " << std::hex << c.move);
        // Set up afresh for every row, so a move wrongly accepted in one row cannot affect the
        // next.
        SetUpBoard(c.text);
        GameState before;
        Capture(before);
        EXPECT_EQ(PlayGameMove(cx, c.move), -1);
        ExpectUnchanged(before);
    }
}

TEST(HostMovesTest, AGameOfLegalMovesKeepsTheRootConsistent) {
    SetUpBoard(nullptr);
    // Nine moves by each side, with checks, captures and castling on both wings.
    const char* moves[] = {"e2e4", "d7d5", "e4d5", "g8f6", "f1b5", "c7c6", "d5c6", "d8d2", "b1d2",
                           "b7c6", "g1f3", "c6b5", "e1g1", "c8g4", "f1e1", "b8d7", "d2e4", "e8c8"};
    for (const char* text : moves) {
        // ASSERT stops at the first failure, because every later move relies on the position this
        // one leaves.
        ASSERT_EQ(PlayGameMove(cx, M(text)), 0) << text;
        ASSERT_EQ(BoardIsOk(cx), "") << text;
        ASSERT_EQ(SearchNodeIsOk(cx, cx.board.RootNode), "") << text;
        // otherSide is now the side that has just moved, and it may not have left its own king
        // attacked.
        EXPECT_FALSE(IsKingAttacked(cx, cx.board.RootNode.otherSide)) << text;
    }
    // The count starts at 1 and Black has replied nine times.
    EXPECT_EQ(cx.engine->MoveNumber, 10);
    // Black castled queen side last: king on c8 (0x72), rook on d8 (0x73).
    EXPECT_EQ(cx.board.Board[0x72]->kind, cx.board.BlackKingKind());
    EXPECT_EQ(cx.board.Board[0x73]->kind, cx.board.BlackRookKind());
}

}  // namespace
}  // namespace vigil
