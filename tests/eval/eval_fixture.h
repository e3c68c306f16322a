// Shared set-up for the evaluation tests: a fresh game on a position text and
// small accessors for the tables the evaluation builds.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/search_node.h"
#include "eval/eval_state.h"
#include "eval/evaluate.h"
#include "eval/full_evaluation.h"
#include "board/incremental.h"
#include "eval/passes.h"
#include "game/keys.h"
#include "game/position.h"
#include "support/test_context.h"

namespace vigil::testing {

inline Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

inline std::string SquareName(Square square) {
    return {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
}

// A colour's entry of a piece-square table.
inline int16_t& TableEntry(int type, int colour, Square square) {
    return cx.board.SquareTableBlockOf(type)[square + (colour > 0 ? 0 : 8)];
}

// The same square seen from the other side of the board.
constexpr Square MirrorSquare(Square square) { return square ^ 0x70; }

// Sum over all pieces of colour x node score: the piece part of the final pass
// without the pawn-structure terms.
inline int32_t NodeScoreSum() {
    int32_t sum = 0;
    for (int colour : {White, Black})
        for (PieceNode* node : cx.board.PiecesOf(colour)) sum += colour * node->score;
    return sum;
}

// The BoardFlags bits that depend on pawns alone, and the centre bit in the
// middlegame, computed straight from the board.
inline void FillPawnBoardFlags() {
    for (Square s = 0; s < 128; ++s) {
        if (!IsOnBoard(s)) continue;
        uint16_t flags = 0;
        auto holds = [](Square t, const PieceKind* kind) { return IsOnBoard(t) && cx.board.Board[t]->kind == kind; };
        if (holds(s - 15, cx.board.WhitePawnKind()) || holds(s - 17, cx.board.WhitePawnKind())) flags |= BoardFlag::WhitePawnAttacks;
        if (holds(s + 15, cx.board.BlackPawnKind()) || holds(s + 17, cx.board.BlackPawnKind())) flags |= BoardFlag::BlackPawnAttacks;
        if (cx.board.Board[s]->kind == cx.board.WhitePawnKind()) flags |= BoardFlag::WhitePawn;
        if (cx.board.Board[s]->kind == cx.board.BlackPawnKind()) flags |= BoardFlag::BlackPawn;
        bool centre = (s == Sq("d4") || s == Sq("e4") || s == Sq("d5") || s == Sq("e5"));
        if (centre && IsMiddlegame(cx.board)) flags |= BoardFlag::Centre;
        cx.eval.BoardFlags[s] = flags;
    }
}

class EvalTest : public ::testing::Test {
protected:
    void SetUp() override { BuildKeyTables(cx); }

    static void Load(const char* text) { ASSERT_EQ(SetPosition(cx, text), 0) << text; }

    // FullEvaluation on the root's line flags (written back).
    static int32_t Full() { return FullEvaluation(cx, cx.board.RootNode.lineFlags); }
};

}  // namespace vigil::testing
