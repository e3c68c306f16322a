// Shared set-up for the search tests: a fresh game on a position, the root
// prepared as a think prepares it, and small helpers to read results.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "board/board_check.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/search_node.h"
#include "eval/evaluate.h"
#include "search/hooks.h"
#include "game/keys.h"
#include "game/position.h"
#include "search/hash_table.h"
#include "search/search.h"
#include "search/search_state.h"
#include "search/think.h"
#include "search/threat_search.h"
#include "support/test_context.h"

namespace vigil::testing {

class SearchTest : public ::testing::Test {
protected:
    void TearDown() override { EndSearchPass(*cx.engine); }

    // A new game on `text` (null: the start position), its root evaluated
    // in full and made ready for a search, the game history planted.
    void Load(const char* text) {
        cx.engine->ProbePieceLimit = 5;
        BuildKeyTables(cx);
        FreeTable(*cx.engine);
        ASSERT_NE(AllocateTable(*cx.engine, 1 << 20), 0u);
        ASSERT_EQ(SetPosition(cx, text), 0) << (text ? text : "start position");
        SearchNode& root = cx.board.RootNode;
        PrepareRoot(cx, root);
        root.threatGrade = 0;
        Evaluate(cx, root);
        cx.search.TablesStale = 0;
        StartSearchPass(*cx.engine);
        root.futilityMargin = -MaxScore;
        cx.board.NodeCount = 0;
    }

    static void ResetGeneration() {
        cx.board.RootNode.pendingTop = cx.board.RootNode.pending;
        cx.board.RootNode.genCursor = &cx.board.RootNode.sideInfo->head;
    }

    // A root search of `depth` units with nothing excluded, as an
    // iteration of the think runs it, the root's tables restored after it.
    int SearchRoot(int depth, Move* line) {
        Move killers[2] = {NullMove, NullMove};
        Move childKillers[2] = {NullMove, NullMove};
        static const Move nothingExcluded = NullMove;
        line[0] = NullMove;
        ResetGeneration();
        const int score = Search(cx, cx.board.RootNode, depth, MaxScore, -MaxScore, killers, childKillers, line, &nothingExcluded);
        ReevaluateLine(cx, cx.board.RootNode);
        return score;
    }

    static std::string Text(Move move) { return MoveTextOnBoard(cx, move).c_str(); }
    static Move M(const char* text) {
        Move move = NullMove;
        EXPECT_TRUE(ParseMoveText(text, move)) << text;
        return move;
    }
};

}  // namespace vigil::testing
