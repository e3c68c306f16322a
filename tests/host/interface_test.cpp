// The host interface inside the engine: EngineInit, the operations, the
// timer, stop and ponder protocol and the bridges, with a recording host.
#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/make_move.h"
#include "eval/eval_state.h"
#include "game/position.h"
#include "host/bridges.h"
#include "host/engine_api.h"
#include "host/interface_state.h"
#include "host/operations.h"
#include "search/hash_table.h"
#include "search/hooks.h"
#include "search/search_state.h"
#include "search/think.h"
#include "support/engine_context.h"

namespace vigil {
namespace {

// What the fake host was told, call by call.
struct HostLog {
    // Each entry is the callback's name followed by its arguments, separated by spaces, so one
    // vector comparison checks the calls, their values and their order.
    std::vector<std::string> calls;
    // A test sets the three results below before it drives the engine; the fakes only hand them
    // back.
    int setTimerResult = 0;
    int probeResult = 0;
    int probeAnswer = 0;
    std::vector<uint8_t> image;
    // Neither side is reported as -1, so this value still standing means that no probe reached the
    // host.
    int blackToMove = -1;
    int epSquare = -1;
    // The pointer exactly as passed, kept to tell the caller's own array from a shortened copy.
    // Tests compare it and do not read through it, since the array may be gone by then.
    const uint16_t* line = nullptr;
    std::vector<uint16_t> moves;  // of the last line, up to its end
} Log;

int FakeSetTimer(int ms) {
    Log.calls.push_back("SetTimer " + std::to_string(ms));
    return Log.setTimerResult;
}
int FakeReportLine(int linesDone, int depth, int score, int elapsedMs, const uint16_t* line, int failHigh) {
    Log.line = line;
    Log.moves.clear();
    // The line has no length; the walk relies on the closing NullMove and would run past the array
    // without it.
    for (const uint16_t* move = line; *move != NullMove; ++move) Log.moves.push_back(*move);
    Log.calls.push_back("ReportLine " + std::to_string(linesDone) + ' ' + std::to_string(depth) + ' ' +
                        std::to_string(score) + ' ' + std::to_string(elapsedMs) + ' ' + std::to_string(failHigh));
    return 0;
}
void FakeReportCurrentMove(int depth, int move, int zero) {
    Log.calls.push_back("ReportCurrentMove " + std::to_string(depth) + ' ' + std::to_string(move) + ' ' +
                        std::to_string(zero));
}
void FakeReportNodes(int nodes) { Log.calls.push_back("ReportNodes " + std::to_string(nodes)); }
int FakeProbeEndgame(const uint8_t* image, int blackToMove, int epSquare, int* result) {
    // The 64 squares are copied out because the tests compare them after the probe has returned.
    Log.image.assign(image, image + 64);
    Log.blackToMove = blackToMove;
    Log.epSquare = epSquare;
    *result = Log.probeAnswer;
    return Log.probeResult;
}

// The complete host. Tests that need a missing callback copy this table and null one entry, then
// initialise again.
const HostCallbacks FullHost = {nullptr, FakeSetTimer, FakeReportLine, FakeReportCurrentMove,
                                FakeReportNodes, FakeProbeEndgame, nullptr};

class InterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Log is shared by all tests here, so it is emptied first; otherwise calls and preset
        // results of one test would show up in the next.
        Log = HostLog{};
        ResetEngineState();
        Init(FullHost);
    }
    void TearDown() override { ResetEngineState(); }

    // The table is passed by value and dies when this returns, so every later callback works only
    // because the engine keeps its own copy. It also fills `engine`, through which the tests call
    // the operations as a host would.
    void Init(HostCallbacks callbacks) { InitialiseEngine(&callbacks, &engine); }

    EngineFunctions engine{};
};

TEST_F(InterfaceTest, EngineInitCopiesCallbacksResetsOptionsAndPointsHooksAtBridges) {
    // SetUp has already initialised the engine, so both values are moved off their defaults to
    // show that a second initialisation resets them.
    cx.eval.Contempt = 30;
    cx.engine->QuickMoveThreshold = 0;
    HostCallbacks callbacks = FullHost;
    InitialiseEngine(&callbacks, &engine);
    callbacks = HostCallbacks{};  // the host's table need not outlive the call

    EXPECT_EQ(cx.eval.Contempt, 0);
    EXPECT_EQ(cx.engine->CurrentOptions.noWinRule, 1);
    EXPECT_EQ(cx.engine->CurrentOptions.rootFloor, -9999);
    EXPECT_EQ(cx.engine->QuickMoveThreshold, -9999);
    EXPECT_EQ(cx.engine->LineReportHook, &LineReportBridge);
    EXPECT_EQ(cx.engine->CurrentMoveHook, &CurrentMoveBridge);
    EXPECT_EQ(cx.engine->BoardProbeHook, &BoardProbeBridge);
    EXPECT_EQ(cx.engine->TimerHook, &TimerBridge);
    Log.setTimerResult = 9;
    // Only the first number goes to the host as the timer's length, and the host's answer comes
    // back through the hook.
    EXPECT_EQ(cx.engine->TimerHook(100, 150), 9);
    EXPECT_EQ(Log.calls, std::vector<std::string>{"SetTimer 100"});
}

TEST_F(InterfaceTest, OperationsStoreWhatTheHostGives) {
    engine.SetTimeControl(3, 40, 300, 0, 5);
    EXPECT_EQ(cx.engine->TimeControl.controlType, 3);
    EXPECT_EQ(cx.engine->TimeControl.param1, 40);
    EXPECT_EQ(cx.engine->TimeControl.param2, 300);
    EXPECT_EQ(cx.engine->TimeControl.param3, 0);
    EXPECT_EQ(cx.engine->TimeControl.param4, 5);
    engine.SetMoveNumber(37);
    EXPECT_EQ(cx.engine->MoveNumber, 37);
    // Index 2 is noWinRule, 4 the contempt and 5 the root floor. noWinRule is 1 after
    // initialisation, so the 0 here shows that the host's value replaces the default.
    const int32_t options[7] = {1, 1, 0, 9, 25, -500, 1};
    engine.SetOptions(options);
    EXPECT_EQ(cx.engine->CurrentOptions.noTacticalReduction, 1);
    EXPECT_EQ(cx.engine->CurrentOptions.noWinRule, 0);
    EXPECT_EQ(cx.eval.Contempt, 25);  // the contempt's one home
    EXPECT_EQ(cx.engine->CurrentOptions.rootFloor, -500);
    EXPECT_EQ(cx.engine->CurrentOptions.clearHashEachThink, 1);
}

// A host may pass any int: contempt and the root floor are held to the
// scores the search can carry; the other options are kept as given.
TEST_F(InterfaceTest, OptionsThatAreScoresAreHeldToScoreRanges) {
    struct Case {
        int32_t contempt, rootFloor, expectedContempt, expectedFloor;
    };
    // Both limits are tried exactly, one step beyond and at the ends of int: 1001 becomes 1000 and
    // 10000 becomes 9999, while -1000 and -9999 pass unchanged.
    const Case cases[] = {
        {-1000, -9999, -1000, -9999},
        {1000, 9999, 1000, 9999},
        {1001, 10000, 1000, 9999},
        {-11052, -11052, -1000, -9999},
        {INT32_MIN, INT32_MIN, -1000, -9999},
        {INT32_MAX, INT32_MAX, 1000, 9999},
    };
    for (const Case& c : cases) {
        // The slots that are not scores get values far outside 0 and 1, so any clamping or
        // conversion to a flag would show in the checks below.
        const int32_t options[7] = {INT32_MIN, INT32_MAX, -7, INT32_MIN, c.contempt, c.rootFloor, INT32_MAX};
        engine.SetOptions(options);
        EXPECT_EQ(cx.eval.Contempt, c.expectedContempt) << c.contempt;
        EXPECT_EQ(cx.engine->CurrentOptions.rootFloor, c.expectedFloor) << c.rootFloor;
        EXPECT_EQ(cx.engine->CurrentOptions.noTacticalReduction, INT32_MIN);
        EXPECT_EQ(cx.engine->CurrentOptions.randomOpening, INT32_MAX);
        EXPECT_EQ(cx.engine->CurrentOptions.noWinRule, -7);
        EXPECT_EQ(cx.engine->CurrentOptions.reserved, INT32_MIN);
        EXPECT_EQ(cx.engine->CurrentOptions.clearHashEachThink, INT32_MAX);
    }
}

TEST_F(InterfaceTest, NewGameStoresTheProbeLimitRebuildsKeysAndAllocates) {
    // Blanks an entry in the black king's key block, so the key check further down can pass only
    // if NewGame builds the tables again.
    cx.engine->KeyTables.blocks[0][0] = KeyEntry{};
    // A requested size of 0 still yields a table. The result is twelve times the entry count:
    // 1706666 * 12 = 20479992.
    EXPECT_EQ(engine.NewGame(0, 5), 20479992u);
    EXPECT_EQ(cx.engine->TranspositionTable.count, 1706666u);
    EXPECT_EQ(cx.engine->ProbePieceLimit, 5);
    EXPECT_EQ(cx.board.BlackKingKind()->keyTable[SqA1].key, 346u);

    // This pointer is read again after ClearHash, so clearing must wipe the table in place. After
    // FreeHash it dangles, and only the table's own pointer is checked.
    HashEntry* entry = ProbeTable(*cx.engine, HashKey{1, 1}, 255);
    *entry = HashEntry{1, 1, 0, 0, 140, 0, 0};
    EXPECT_EQ(engine.ClearHash(), 0);
    EXPECT_EQ(entry->key, 0u);
    engine.FreeHash();
    EXPECT_EQ(cx.engine->TranspositionTable.entries, nullptr);
}

TEST_F(InterfaceTest, GoPlaysTheSideToMove) {
    // Go runs a real search below, so the table and the position have to be in place first.
    ASSERT_GT(engine.NewGame(4800, 0), 0u);
    ASSERT_EQ(engine.SetPosition("4k3/8/8/8/8/8/8/4K3 b"), 0);
    EXPECT_EQ(cx.board.EngineColour, White);  // set-up: the side not to move
    engine.SetTimeControl(0, 2, 0, 0, 0);
    engine.Go(1, 0);
    EXPECT_EQ(cx.board.EngineColour, Black);
    // The think runs inside Go, so the mode is already back to 0 when Go returns.
    EXPECT_EQ(Load(cx.engine->ThinkMode), 0);
}

TEST_F(InterfaceTest, TimeUpTakesOneExtensionWhileTheThinkMayNotStop) {
    Log.setTimerResult = 42;
    // MayStop is left unset, which makes TimeUp spend the extension: it arms the timer with 3000
    // and returns SetTimer's answer. Spending it also clears it, so the next call has nothing left
    // to grant.
    Store(DefaultEngine().host.PendingExtension, 3000);
    EXPECT_EQ(engine.TimeUp(), 42);
    EXPECT_EQ(Load(cx.engine->StopRequested), 0);
    EXPECT_EQ(Log.calls, std::vector<std::string>{"SetTimer 3000"});

    EXPECT_EQ(engine.TimeUp(), 0);  // a second TimeUp always stops
    EXPECT_EQ(Load(cx.engine->StopRequested), 1);
    EXPECT_EQ(Log.calls.size(), 1u);
}

TEST_F(InterfaceTest, TimeUpStopsAtOnceWhenTheThinkMayStop) {
    // With MayStop set, TimeUp requests the stop instead of arming the timer. It returns the
    // unused extension, 2500, and clears it.
    Store(cx.engine->MayStop, 1);
    Store(DefaultEngine().host.PendingExtension, 2500);
    EXPECT_EQ(engine.TimeUp(), 2500);
    EXPECT_EQ(Load(cx.engine->StopRequested), 1);
    EXPECT_EQ(Load(DefaultEngine().host.PendingExtension), 0);
    EXPECT_TRUE(Log.calls.empty());
}

TEST_F(InterfaceTest, TimeUpWithoutSetTimerReturnsTheExtension) {
    HostCallbacks callbacks = FullHost;
    callbacks.SetTimer = nullptr;
    Init(callbacks);
    Store(DefaultEngine().host.PendingExtension, 3000);
    // With no SetTimer to ask, the extension itself is the result. It still counts as spent, and
    // the think goes on.
    EXPECT_EQ(engine.TimeUp(), 3000);
    EXPECT_EQ(Load(cx.engine->StopRequested), 0);
    EXPECT_EQ(Load(DefaultEngine().host.PendingExtension), 0);
}

TEST_F(InterfaceTest, PonderHitAfterSpentBudgetStopsAndArmsTheTimer) {
    // Mode 2 is pondering and a ponder hit turns it into 1. MayStop and BudgetSpent together make
    // the hit request a stop at once.
    Store(cx.engine->ThinkMode, 2);
    Store(cx.engine->MayStop, 1);
    Store(cx.engine->BudgetSpent, 1);
    Store(cx.engine->TimerLimit, 5000);
    Store(cx.engine->ExtendedLimit, 8000);
    Log.setTimerResult = 7;
    EXPECT_EQ(engine.PonderHit(), 7);
    EXPECT_EQ(Load(cx.engine->StopRequested), 1);
    EXPECT_EQ(Load(cx.engine->ThinkMode), 1);
    // The extension is what the extended limit adds to the timer limit: 8000 - 5000 = 3000. The
    // host's timer gets the 5000.
    EXPECT_EQ(Load(DefaultEngine().host.PendingExtension), 3000);
    EXPECT_EQ(Log.calls, std::vector<std::string>{"SetTimer 5000"});
}

TEST_F(InterfaceTest, PonderHitWithBudgetLeftGoesOnWithoutATimer) {
    Store(cx.engine->ThinkMode, 2);
    // BudgetSpent and the two limits stay as the reset left them: MayStop alone does not end the
    // think, and the result is a plain 1.
    Store(cx.engine->MayStop, 1);
    EXPECT_EQ(engine.PonderHit(), 1);
    EXPECT_EQ(Load(cx.engine->StopRequested), 0);
    EXPECT_EQ(Load(cx.engine->ThinkMode), 1);
    EXPECT_TRUE(Log.calls.empty());
}

TEST_F(InterfaceTest, StopNowStopsUnconditionally) {
    // MayStop is not set here, and the stop is requested all the same; the ponder mode ends as on
    // a ponder hit.
    Store(cx.engine->ThinkMode, 2);
    EXPECT_EQ(engine.StopNow(), 1);
    EXPECT_EQ(Load(cx.engine->StopRequested), 1);
    EXPECT_EQ(Load(cx.engine->ThinkMode), 1);
}

TEST_F(InterfaceTest, TimerBridgeKeepsTheExtensionAndCancelsWithZero) {
    // The hook takes the normal and the extended limit and keeps their difference for TimeUp: 6500
    // - 4000 = 2500. The 0 returned is the fake's preset answer.
    EXPECT_EQ(cx.engine->TimerHook(4000, 6500), 0);
    EXPECT_EQ(Load(DefaultEngine().host.PendingExtension), 2500);
    // Two zeros drop the kept extension, and the 0 is still passed on to the host's timer.
    cx.engine->TimerHook(0, 0);
    EXPECT_EQ(Load(DefaultEngine().host.PendingExtension), 0);
    EXPECT_EQ(Log.calls, (std::vector<std::string>{"SetTimer 4000", "SetTimer 0"}));

    // Without SetTimer the hook returns 0 and must leave the extension alone: the 10 survives
    // where 2500 would otherwise be stored.
    Init(HostCallbacks{});
    Store(DefaultEngine().host.PendingExtension, 10);
    EXPECT_EQ(cx.engine->TimerHook(4000, 6500), 0);
    EXPECT_EQ(Load(DefaultEngine().host.PendingExtension), 10);
}

TEST_F(InterfaceTest, LineReportSendsNodesFirstThenTheLine) {
    cx.board.NodeCount = 123456;
    cx.search.LinesDone = 2;
    // After Reset the clock is not running, so the total set next is reported as exactly 1500.
    cx.search.ThinkClock.Reset();
    cx.search.ThinkClock.total = 1500;
    // A move holds the from-square in its low byte and the to-square in its high byte, each as
    // rank and file digits: 0x3414 goes from 0x14 (e2) to 0x34 (e4).
    const Move line[3] = {0x3414, 0x4464, NullMove};
    cx.engine->LineReportHook(cx, 9, -35, line, 1);
    EXPECT_EQ(Log.calls, (std::vector<std::string>{"ReportNodes 123456", "ReportLine 2 9 -35 1500 1"}));
    EXPECT_EQ(Log.line, line);
}

// A line whose tail is not legal in the position searched reaches the host
// cut before its first illegal move; a legal line reaches it as it is.
TEST_F(InterfaceTest, LineReportCutsTheLineBeforeItsFirstIllegalMove) {
    ASSERT_GT(engine.NewGame(1 << 20, 0), 0u);
    // Kiwipete: 7. Nxf6+ gives check, and 7... gxh1 leaves the king in it.
    ASSERT_EQ(engine.SetPosition("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"), 0);
    const Move line[9] = {0x5014, 0x2231, 0x2213, 0x4354, 0x3644, 0x1627, 0x5536, 0x0716, NullMove};
    cx.engine->LineReportHook(cx, 6, 20, line, 0);
    // The first seven moves remain, up to and including the check 0x5536; the capture 0x0716 is
    // dropped. The moves are compared, not the pointer, because a cut line may sit in another
    // array.
    EXPECT_EQ(Log.moves, std::vector<uint16_t>(line, line + 7));
    const Move legalLine[6] = {0x5014, 0x2231, 0x2213, 0x4354, 0x3644, NullMove};
    cx.engine->LineReportHook(cx, 6, 20, legalLine, 0);
    // The same pointer shows that a legal line is passed on without a copy.
    EXPECT_EQ(Log.line, legalLine);
}

TEST_F(InterfaceTest, LineReportWithoutReportLineSendsNothing) {
    HostCallbacks callbacks = FullHost;
    // Without ReportLine the node count is held back too, though its callback is present; without
    // ReportNodes, further down, the line is still sent.
    callbacks.ReportLine = nullptr;
    Init(callbacks);
    const Move line[1] = {NullMove};
    cx.engine->LineReportHook(cx, 3, 10, line, 0);
    EXPECT_TRUE(Log.calls.empty());

    callbacks = FullHost;
    callbacks.ReportNodes = nullptr;
    Init(callbacks);
    cx.search.ThinkClock.Reset();
    cx.engine->LineReportHook(cx, 3, 10, line, 0);
    EXPECT_EQ(Log.calls, std::vector<std::string>{"ReportLine 0 3 10 0 0"});
}

TEST_F(InterfaceTest, CurrentMoveIsTheNodesLastMoveOrTheNullMove) {
    cx.search.LinesDone = 0;
    cx.engine->CurrentMoveHook(7, nullptr);
    SearchNode child{};
    // The to-byte 0xA6 is 0x76 + 0x30, a knight promotion on g8. The host must get the move as an
    // unsigned 16-bit number; sign extension would make it negative.
    child.SetLastMove(MakeMoveValue(0x66, 0xA6));  // an under-promotion: negative to-byte
    cx.engine->CurrentMoveHook(8, &child);
    EXPECT_EQ(Log.calls, (std::vector<std::string>{"ReportCurrentMove 7 3084 0",  // 0x0C0C
                                                   "ReportCurrentMove 8 42598 0"}));  // 0xA666
}

TEST_F(InterfaceTest, BoardProbeSendsTheBoardImageSideAndEnPassantSquare) {
    // A null text sets up the starting position, which the expected image below spells out.
    ASSERT_EQ(engine.SetPosition(nullptr), 0);
    Log.probeResult = 1;
    Log.probeAnswer = -5;
    int result = 0;
    EXPECT_EQ(cx.engine->BoardProbeHook(cx, White, 0, &result), 1);
    EXPECT_EQ(result, -5);
    EXPECT_EQ(Log.blackToMove, 0);
    EXPECT_EQ(Log.epSquare, 0);
    std::vector<uint8_t> expected(64, 0);
    // The image runs from a1 along the ranks, index = rank * 8 + file. Pawn to king are 1 to 6 and
    // black adds 8, so the king on e8 is 6 + 8 = 14 at 7 * 8 + 4 = 60.
    const uint8_t backRank[8] = {4, 2, 3, 5, 6, 3, 2, 4};
    for (int file = 0; file < 8; ++file) {
        expected[file] = backRank[file];
        expected[8 + file] = 1;
        expected[48 + file] = 9;
        expected[56 + file] = static_cast<uint8_t>(backRank[file] + 8);
    }
    EXPECT_EQ(Log.image, expected);

    // The square is repacked from rank and file digits to 0..63: 0x54 gives 5 * 8 + 4 = 44, and
    // 0x25 below gives 2 * 8 + 5 = 21.
    cx.engine->BoardProbeHook(cx, Black, 0x54, &result);  // e6
    EXPECT_EQ(Log.blackToMove, 1);
    EXPECT_EQ(Log.epSquare, 44);
    // A side argument of 0 is reported as black to move, just as Black is.
    cx.engine->BoardProbeHook(cx, 0, 0x25, &result);  // f3
    EXPECT_EQ(Log.blackToMove, 1);
    EXPECT_EQ(Log.epSquare, 21);
}

TEST_F(InterfaceTest, BoardProbeWithoutTheCallbackKnowsNothing) {
    HostCallbacks callbacks = FullHost;
    callbacks.ProbeEndgame = nullptr;
    Init(callbacks);
    ASSERT_EQ(engine.SetPosition(nullptr), 0);
    int result = 0;
    // Here 1 would pass for an answer from the host, so any other value will do; `result` is not
    // checked.
    EXPECT_NE(cx.engine->BoardProbeHook(cx, White, 0, &result), 1);
}

}  // namespace
}  // namespace vigil
