// Set-up for the tests of the table-building passes: a position from text,
// a full evaluation to put every global in place, and a way to run one pass
// alone on cleared tables.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "board/search_node.h"
#include "eval/eval_state.h"
#include "eval/full_evaluation.h"
#include "eval/passes.h"
#include "eval/table_terms.h"
#include "game/keys.h"
#include "game/position.h"
#include "support/test_context.h"

namespace vigil::tabletest {

inline Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

inline int WhiteEntry(int type, const char* square) { return PieceTableEntry(cx, type, White, Sq(square)); }
inline int BlackEntry(int type, const char* square) { return PieceTableEntry(cx, type, Black, Sq(square)); }

inline void ClearPieceTables() { std::memset(cx.board.SquareTableBlocks, 0, sizeof cx.board.SquareTableBlocks); }

inline bool AllTablesZero(int colour) {
    for (int type = PawnType; type <= KingType; ++type)
        for (Square s = 0; s <= 0x77; ++s)
            if (IsOnBoard(s) && PieceTableEntry(cx, type, colour, s) != 0) return false;
    return true;
}

class TableTest : public ::testing::Test {
protected:
    void SetUp() override { BuildKeyTables(cx); }

    // Sets the position up and evaluates it in full, so that the phase
    // flags, king homes, pawn summary, control values and flags are those of
    // the position.
    static void Evaluate(const char* text) {
        ASSERT_EQ(SetPosition(cx, text), 0) << text;
        int32_t lineFlags = cx.board.RootNode.lineFlags;
        FullEvaluation(cx, lineFlags);
    }

    // Evaluates in full, then clears the piece-square tables so that the pass
    // run next writes on empty tables.
    static void EvaluateThenClear(const char* text) {
        Evaluate(text);
        ClearPieceTables();
    }
};

}  // namespace vigil::tabletest
