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

namespace vigil {
namespace {

int NoTimer(int, int) { return 0; }
int NoHostTimer(int) { return 0; }

class EngineStateTest : public ::testing::Test {
protected:
    void SetUp() override { ResetEngineState(); }
    // The records are globals shared by the tests in this program, so a hook, option or table left
    // by one test is put back before another runs.
    void TearDown() override { ResetEngineState(); }
};

TEST_F(EngineStateTest, FullResetRestoresEveryRecordsLoadTimeValues) {
    // Drawn right after SetUp's reset, before NewGame builds the key tables from the same
    // generator, so this is the first number of the load-time state. The draw after the second
    // reset has to repeat it.
    const int firstDraw = NextRandom();
    ASSERT_NE(operations::NewGame(1 << 16, 5), 0u);
    ASSERT_EQ(operations::SetPosition("4k3/8/8/8/8/8/4P3/4K3 b - -"), 0);
    // Dirty a member of every record, the atomics and the table included.
    Brd.NodeCount = 77;
    // Set by hand because SetPosition with black to move has already made this White, which is
    // also the load-time value. Without this line the check after the reset would pass even if the
    // reset skipped the member.
    Brd.EngineColour = Black;
    Brd.FutilityBase = 5;
    Brd.IsolatedGroupPenalty[1][7] = 9;
    for (int i = 0; i < 5; ++i) NextRandom();
    Eval.Contempt = 40;
    Eval.OpeningNoise = 2;
    Eval.WhiteKingHome = SqE5;
    Store(Srch.StopRequested, 1);
    Store(Srch.ThinkMode, ThinkModeValue::Pondering);
    Srch.TimeControl = {3, 60, 1, 0, 0};
    Srch.MoveNumber = 30;
    Srch.CurrentOptions.contempt = 40;
    Srch.TimerHook = NoTimer;
    Srch.IterationDepth = 9;
    Srch.TablesStale = 1;
    Game.Position.moveNumber = 12;
    Iface.HostCalls.SetTimer = NoHostTimer;
    Store(Iface.PendingExtension, 500);

    ResetEngineState();

    EXPECT_EQ(Brd.NodeCount, 0u);
    EXPECT_EQ(Brd.EngineColour, White);
    EXPECT_EQ(Brd.FutilityBase, 0);
    EXPECT_EQ(Brd.IsolatedGroupPenalty[1][7], 0);
    EXPECT_EQ(NextRandom(), firstDraw) << "the random generator starts again from its load-time state";
    EXPECT_EQ(Eval.Contempt, 0);
    EXPECT_EQ(Eval.OpeningNoise, 0);
    EXPECT_EQ(Eval.WhiteKingHome, NoSquare);
    EXPECT_EQ(Load(Srch.StopRequested), 0);
    EXPECT_EQ(Load(Srch.ThinkMode), ThinkModeValue::Idle);
    EXPECT_EQ(Srch.TimeControl.controlType, TimeControlType::FixedDepth);
    EXPECT_EQ(Srch.TimeControl.param1, 0);
    EXPECT_EQ(Srch.MoveNumber, 1);
    EXPECT_EQ(std::memcmp(&Srch.CurrentOptions, &DefaultOptions, sizeof DefaultOptions), 0);
    EXPECT_EQ(Srch.TimerHook, nullptr);
    EXPECT_EQ(Srch.IterationDepth, 0);
    EXPECT_EQ(Srch.PreviousScore, -MaxScore);
    EXPECT_EQ(Srch.TablesStale, 0);
    EXPECT_EQ(Srch.TranspositionTable.entries, nullptr) << "the table is freed";
    EXPECT_EQ(Srch.RepetitionList.count, 0);
    EXPECT_EQ(Game.Position.moveNumber, 0);
    EXPECT_EQ(Iface.HostCalls.SetTimer, nullptr);
    EXPECT_EQ(Load(Iface.PendingExtension), 0);
    // The pieces stay on the board, but the flag falls, so Go and PlayMove refuse to work until a
    // SetPosition succeeds again.
    EXPECT_FALSE(Iface.PositionReady);
}

TEST_F(EngineStateTest, FullResetLeavesThePositionAndTheKeyTables) {
    ASSERT_NE(operations::NewGame(1 << 16, 5), 0u);
    ASSERT_EQ(operations::SetPosition("4k3/8/8/8/8/8/4P3/4K3 b - -"), 0);
    // Both values are copied before the reset, because the root and the key table are read again
    // in place afterwards.
    const uint32_t rootKey = Brd.RootNode.key;
    const KeyEntry pawnKey = WhitePawnKind->keyTable[SqE5];

    ResetEngineState();

    // File 4 and rank 1 count from zero, so this is e2, the square the text gives the pawn.
    EXPECT_EQ(Board[MakeSquare(4, 1)]->kind, WhitePawnKind);
    EXPECT_EQ(Brd.PieceTotal, 3);
    EXPECT_EQ(Brd.RootNode.side, Black);
    EXPECT_EQ(Brd.RootNode.key, rootKey);
    EXPECT_EQ(WhitePawnKind->keyTable[SqE5].key, pawnKey.key);
    EXPECT_EQ(WhitePawnKind->keyTable[SqE5].check, pawnKey.check);
}

}  // namespace
}  // namespace vigil
