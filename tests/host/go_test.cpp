// Go without a transposition table or without a position: nothing sound to
// search, so nothing happens at all.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/make_move.h"
#include "board/search_node.h"
#include "host/engine_api.h"
#include "host/interface_state.h"
#include "search/hash_table.h"
#include "search/search_state.h"
#include "search/think.h"
#include "support/recording_host.h"
#include "support/engine_context.h"

namespace vigil {
namespace {

using testing_support::RecordingHost;

class GoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        host.Install(engine);
    }
    void TearDown() override { ResetEngineState(); }

    // Go returns 0 and leaves every piece of engine state it could touch as
    // it was; the host hears nothing, no timer is armed.
    void ExpectGoDoesNothing(int lines, int mode) {
        SCOPED_TRACE(testing::Message() << "Go(" << lines << ", " << mode << ")");
        engine.SetTimeControl(4, 1, 0, 0, 0);  // would arm a 1000 ms timer
        cx.board.EngineColour = 0;
        Store(cx.engine->ThinkMode, 0);
        Store(cx.engine->StopRequested, 1);
        Store(cx.engine->MayStop, 1);
        Store(cx.engine->BudgetSpent, 1);
        Store(cx.engine->TimerLimit, 1234);
        cx.board.NodeCount = 4242;
        cx.search.LinesDone = 3;
        const int32_t rootFlags = cx.board.RootNode.lineFlags;
        host.setTimerResult = 99;

        EXPECT_EQ(engine.Go(lines, mode), 0);
        EXPECT_TRUE(host.Silent());
        EXPECT_EQ(cx.board.EngineColour, 0);
        EXPECT_EQ(Load(cx.engine->ThinkMode), 0);
        EXPECT_EQ(Load(cx.engine->StopRequested), 1);
        EXPECT_EQ(Load(cx.engine->MayStop), 1);
        EXPECT_EQ(Load(cx.engine->BudgetSpent), 1);
        EXPECT_EQ(Load(cx.engine->TimerLimit), 1234);
        EXPECT_EQ(cx.board.NodeCount, 4242u);
        EXPECT_EQ(cx.search.LinesDone, 3);
        EXPECT_EQ(cx.board.RootNode.lineFlags, rootFlags);
    }

    RecordingHost host;
    EngineFunctions engine{};
};

TEST_F(GoTest, WithoutATableDoesNothing) {
    FreeTable(*cx.engine);
    ASSERT_EQ(engine.SetPosition(nullptr), 0);  // a position, but no NewGame yet
    ExpectGoDoesNothing(1, 0);
    ExpectGoDoesNothing(3, 1);

    ASSERT_GT(engine.NewGame(4800, 0), 0u);
    engine.FreeHash();
    ExpectGoDoesNothing(1, 0);
    ExpectGoDoesNothing(1, 2);
}

TEST_F(GoTest, WithoutASuccessfullySetPositionDoesNothing) {
    DefaultEngine().host.PositionReady = false;  // as when the module is loaded
    ASSERT_GT(engine.NewGame(4800, 0), 0u);
    HashEntry* entry = ProbeTable(*cx.engine, HashKey{7, 7}, 255);
    ASSERT_NE(entry, nullptr);
    *entry = HashEntry{7, 7, 5, 0x40, 140, 0x14, 0x34};
    ExpectGoDoesNothing(1, 0);

    EXPECT_EQ(engine.SetPosition("not a position"), -1);
    EXPECT_EQ(engine.SetPosition("4k3/8/8/8/8/8/8/4K3 x"), -1);
    ExpectGoDoesNothing(1, 0);
    // The table was neither aged nor planted.
    EXPECT_EQ(entry->draft, 140);
    EXPECT_EQ(entry->flags, 0x40);
}

TEST_F(GoTest, MovesBeforeAnyPositionAreRefused) {
    DefaultEngine().host.PositionReady = false;  // as when the module is loaded
    ASSERT_GT(engine.NewGame(4800, 0), 0u);
    EXPECT_EQ(engine.PlayMove(0x3414, 0), -1);  // e2e4
    EXPECT_EQ(engine.PlayMove(0, 0), -1);
    EXPECT_EQ(engine.SetPosition("not a position"), -1);
    EXPECT_EQ(engine.PlayMove(0x3414, 0), -1);
    ASSERT_EQ(engine.SetPosition(nullptr), 0);
    EXPECT_EQ(engine.PlayMove(0x3414, 0), 0);
}

TEST_F(GoTest, ARejectedPositionKeepsThePreviousOneUsable) {
    ASSERT_GT(engine.NewGame(48000, 0), 0u);
    ASSERT_EQ(engine.SetPosition("4k3/8/8/8/8/8/8/R3K3 w - -"), 0);
    EXPECT_EQ(engine.SetPosition("4k3/8/8/8/8/8/8/R3K3 x"), -1);
    engine.SetTimeControl(0, 3, 0, 0, 0);
    engine.Go(1, 0);
    ASSERT_FALSE(host.reports.empty());
    EXPECT_NE(host.ChosenMove(), NullMove);
    EXPECT_EQ(cx.board.EngineColour, White);
}

}  // namespace
}  // namespace vigil
