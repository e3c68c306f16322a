// Helpers for tests that set up positions and play moves on the board.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_check.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/search_node.h"
#include "board/incremental.h"
#include "game/keys.h"
#include "board/random.h"
#include "game/position.h"
#include "support/test_context.h"

namespace vigil::testing_support {

// A fresh game with default options, neutral evaluation outputs and zeroed
// piece-square and pawn tables, on the given position text (null: start).
// Every piece is scored as the full evaluation would (kind value, table 0).
inline void SetUpBoard(const char* text) {
    ResetTestContext();
    BuildKeyTables(cx);
    std::memset(cx.board.SquareTableBlocks, 0, sizeof cx.board.SquareTableBlocks);
    for (SideInfo* side : {&cx.board.WhiteSide, &cx.board.BlackSide}) std::memset(side->pawnTables, 0, sizeof side->pawnTables);
    ASSERT_EQ(SetPosition(cx, text), 0) << (text ? text : "start position");
    ScorePiecesFromTables(cx);
    cx.board.RootNode.staticScore = 0;
    cx.board.RootNode.parent = nullptr;
}

inline Move M(const char* text) {
    Move move = NullMove;
    EXPECT_TRUE(ParseMoveText(text, move)) << text;
    return move;
}

inline std::string SquareName(Square square) {
    return {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
}

// Every pawn of both colours on the board scores `score`.
inline void ExpectEveryPawnScores(int32_t score) {
    for (int colour : {White, Black})
        for (PieceNode* node : cx.board.PiecesOf(colour))
            if (node->type == PawnType) {
                EXPECT_EQ(node->score, score) << SquareName(node->square);
            }
}

// "Pa2 Pb2 ... Ke1": a colour's list in list order.
inline std::string ListText(int colour) {
    std::string text;
    for (PieceNode* node : cx.board.PiecesOf(colour)) {
        if (!text.empty()) text += ' ';
        text += static_cast<char>(node->letter);
        text += SquareName(node->square);
    }
    return text;
}

// The moves a generator returns at `node` until NullMove, space separated.
template <typename Next>
std::string GeneratedMoves(SearchNode& node, Next next) {
    std::string text;
    for (Move move = next(cx, node); move != NullMove; move = next(cx, node)) {
        if (!text.empty()) text += ' ';
        text += MoveTextOnBoard(cx, move).c_str();
    }
    return text;
}

// The moves of `next` at `node` from a fresh start (stack and cursor reset,
// no threat known), leaving the generator exhausted at `node`.
inline std::vector<Move> FreshMoves(SearchNode& node, Move (*next)(BoardContext&, SearchNode&)) {
    node.pendingTop = node.pending;
    node.genCursor = &node.sideInfo->head;
    node.nodeFlags &= ~NodeFlag::ThreatKnown;
    std::vector<Move> moves;
    for (Move m = next(cx, node); m != NullMove; m = next(cx, node)) moves.push_back(m);
    return moves;
}

// Makes `move` from `parent` into `child` with its key, checks the board and
// the key from scratch; returns the state before the move for a later
// ExpectRestored.
inline void MakeChecked(SearchNode& parent, Move move, SearchNode& child, BoardSnapshot& before) {
    CaptureBoardState(cx, before);
    MakeMove(cx, parent, move, child);
    UpdateHashKey(cx, child);
    EXPECT_EQ(BoardIsOk(cx), "") << "after " << MoveToText(cx, move, false).c_str();
    if ((child.lineFlags & LineFlag::Decided) == 0 || child.captured->type != KingType) {
        EXPECT_EQ(SearchNodeIsOk(cx, child), "") << "after " << MoveToText(cx, move, false).c_str();
    }
}

inline void ExpectRestored(const BoardSnapshot& before) {
    BoardSnapshot after;
    CaptureBoardState(cx, after);
    EXPECT_EQ(CompareBoardStates(before, after), "");
    EXPECT_EQ(BoardIsOk(cx), "");
}

}  // namespace vigil::testing_support
