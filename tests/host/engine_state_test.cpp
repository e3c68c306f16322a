// The one full reset: every layer's record back to its load-time values,
// the position on the board and the key tables left for SetPosition and
// NewGame to replace.
#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "board/random.h"
#include "eval/eval_state.h"
#include "game/position.h"
#include "host/interface_state.h"
#include "host/operations.h"
#include "search/search_state.h"
#include "support/engine_context.h"

namespace vigil {
namespace {

// The tests change engine state through operations and direct writes, call ResetEngineState, then
// check which values went back and which stayed. That state outlives a single test, so the fixture
// resets it both before and after each one. The two stub functions serve only as non-null hooks
// whose removal can be seen.
int NoTimer(int, int) { return 0; }
int NoHostTimer(int) { return 0; }

class EngineStateTest : public ::testing::Test {
protected:
    void SetUp() override { ResetEngineState(); }
    void TearDown() override { ResetEngineState(); }
};

TEST_F(EngineStateTest, FullResetRestoresEveryRecordsLoadTimeValues) {
    // Drawn straight after the reset in SetUp, before anything else uses the generator, so it is
    // the first number of the load-time sequence.
    const int firstDraw = NextRandom(cx.engine->Random);
    // A successful NewGame also provides a table, without which the later check that it was freed
    // would prove nothing.
    ASSERT_NE(operations::NewGame(1 << 16, 5), 0u);
    ASSERT_EQ(operations::SetPosition("4k3/8/8/8/8/8/4P3/4K3 b - -"), 0);
    // Dirty a member of every record, the atomics and the table included.
    cx.board.NodeCount = 77;
    // Set-up with Black to move makes the engine White, which is also the load-time value, so
    // Black is stored to make the reset visible.
    cx.board.EngineColour = Black;
    cx.eval.FutilityBase = 5;
    cx.board.IsolatedGroupPenalty[1][7] = 9;
    for (int i = 0; i < 5; ++i) NextRandom(cx.engine->Random);
    cx.eval.Contempt = 40;
    cx.eval.OpeningNoise = 2;
    cx.eval.WhiteKingHome = SqE5;
    Store(cx.engine->StopRequested, 1);
    Store(cx.engine->ThinkMode, ThinkModeValue::Pondering);
    cx.engine->TimeControl = {3, 60, 1, 0, 0};
    cx.engine->MoveNumber = 30;
    cx.engine->CurrentOptions.rootFloor = 40;
    cx.engine->TimerHook = NoTimer;
    cx.search.IterationDepth = 9;
    cx.search.TablesStale = 1;
    cx.game.Position.moveNumber = 12;
    DefaultEngine().host.HostCalls.SetTimer = NoHostTimer;
    Store(DefaultEngine().host.PendingExtension, 500);

    ResetEngineState();

    EXPECT_EQ(cx.board.NodeCount, 0u);
    EXPECT_EQ(cx.board.EngineColour, White);
    EXPECT_EQ(cx.eval.FutilityBase, 0);
    EXPECT_EQ(cx.board.IsolatedGroupPenalty[1][7], 0);
    EXPECT_EQ(NextRandom(cx.engine->Random), firstDraw) << "the random generator starts again from its load-time state";
    EXPECT_EQ(cx.eval.Contempt, 0);
    EXPECT_EQ(cx.eval.OpeningNoise, 0);
    // Several load-time values are not zero, among them NoSquare here, move number 1 and
    // -MaxScore, so merely clearing the memory would fail.
    EXPECT_EQ(cx.eval.WhiteKingHome, NoSquare);
    EXPECT_EQ(Load(cx.engine->StopRequested), 0);
    EXPECT_EQ(Load(cx.engine->ThinkMode), ThinkModeValue::Idle);
    EXPECT_EQ(cx.engine->TimeControl.controlType, TimeControlType::FixedDepth);
    EXPECT_EQ(cx.engine->TimeControl.param1, 0);
    EXPECT_EQ(cx.engine->MoveNumber, 1);
    // Compares the whole record, so an option other than rootFloor left changed is caught as well.
    EXPECT_EQ(std::memcmp(&cx.engine->CurrentOptions, &DefaultOptions, sizeof DefaultOptions), 0);
    EXPECT_EQ(cx.engine->TimerHook, nullptr);
    EXPECT_EQ(cx.search.IterationDepth, 0);
    EXPECT_EQ(cx.search.PreviousScore, -MaxScore);
    EXPECT_EQ(cx.search.TablesStale, 0);
    EXPECT_EQ(cx.engine->TranspositionTable.entries, nullptr) << "the table is freed";
    EXPECT_EQ(cx.engine->RepetitionList.count, 0);
    EXPECT_EQ(cx.game.Position.moveNumber, 0);
    EXPECT_EQ(DefaultEngine().host.HostCalls.SetTimer, nullptr);
    EXPECT_EQ(Load(DefaultEngine().host.PendingExtension), 0);
    // The pieces stay on the board, but the host must set a position again before it can search or
    // play moves.
    EXPECT_FALSE(DefaultEngine().host.PositionReady);
}

TEST_F(EngineStateTest, FullResetLeavesThePositionAndTheKeyTables) {
    ASSERT_NE(operations::NewGame(1 << 16, 5), 0u);
    ASSERT_EQ(operations::SetPosition("4k3/8/8/8/8/8/4P3/4K3 b - -"), 0);
    // Saved by value before the reset, as the originals are what the reset might alter.
    const uint32_t rootKey = cx.board.RootNode.key;
    const KeyEntry pawnKey = cx.board.WhitePawnKind()->keyTable[SqE5];

    ResetEngineState();

    EXPECT_EQ(cx.board.Board[MakeSquare(4, 1)]->kind, cx.board.WhitePawnKind());
    // Two kings and the pawn on e2.
    EXPECT_EQ(cx.board.PieceTotal, 3);
    EXPECT_EQ(cx.board.RootNode.side, Black);
    EXPECT_EQ(cx.board.RootNode.key, rootKey);
    // The root key is built from these entries, so position and tables have to survive together;
    // new tables under the old position would leave its key wrong.
    EXPECT_EQ(cx.board.WhitePawnKind()->keyTable[SqE5].key, pawnKey.key);
    EXPECT_EQ(cx.board.WhitePawnKind()->keyTable[SqE5].check, pawnKey.check);
}

}  // namespace
}  // namespace vigil
