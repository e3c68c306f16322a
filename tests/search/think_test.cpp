// The think driven as a host drives it: through the operation table, with a
// small recording host that may stop, release or time out the think from
// inside its callbacks or from another thread.
#include "search/think.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "board/board.h"
#include "board/search_node.h"
#include "eval/eval_state.h"
#include "host/engine_api.h"
#include "host/interface_state.h"
#include "search/hash_table.h"
#include "search/search_state.h"
#include "support/board_helpers.h"
#include "support/recording_host.h"

namespace vigil {
namespace {

// These tests drive the module's operations, so they read the module's own
// context, not a context of their own.
GameContext& moduleCx = DefaultEngine().context;

using testing_support::LineReport;
using testing_support::M;
using testing_support::RecordingHost;

constexpr const char* Middlegame = "r1bqk2r/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQK2R w KQkq -";
// Black's only legal move is Kh7.
constexpr const char* OneLegalMove = "7k/8/8/8/8/8/8/K5R1 b - -";
// Black has Kh7 and c6-c5.
constexpr const char* TwoLegalMoves = "7k/8/2p5/8/2P5/8/8/K5R1 b - -";
// White mates with Rd8.
constexpr const char* BackRankMate = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -";
// 218 legal moves for white.
constexpr const char* ManyMoves = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - -";

class ThinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        host.Install(engine);
        ASSERT_GT(engine.NewGame(1200000, 0), 0u);
    }
    void TearDown() override { ResetEngineState(); }

    void Position(const char* text) {
        ASSERT_EQ(engine.SetPosition(text), 0) << text;
        host.Clear();
    }

    static std::set<Move> FirstMoves(const std::vector<LineReport>& reports) {
        std::set<Move> moves;
        for (const LineReport& report : reports) moves.insert(report.line.front());
        return moves;
    }

    RecordingHost host;
    EngineFunctions engine{};
};

TEST_F(ThinkTest, FixedDepthSearchesOnceAndReportsTheLineAtTheEnd) {
    Position(Middlegame);
    engine.SetTimeControl(0, 8, 0, 0, 0);
    host.setTimerResult = 17;
    EXPECT_EQ(engine.Go(1, 0), 17);  // what the cancelling SetTimer returned

    ASSERT_FALSE(host.reports.empty());
    for (const LineReport& report : host.reports) EXPECT_EQ(report.depth, 8);
    const LineReport& last = host.reports.back();
    EXPECT_EQ(last.linesDone, 1);
    EXPECT_NE(last.line.front(), NullMove);
    EXPECT_EQ(last.nodes, moduleCx.board.NodeCount);
    EXPECT_EQ(moduleCx.search.IterationDepth, 8);
    // A depth above 6 is announced with the null move.
    ASSERT_FALSE(host.currentMoves.empty());
    EXPECT_EQ(host.currentMoves.front(), std::make_pair(8, static_cast<int>(NullMove)));
    // No timer for a fixed depth: only the final cancel.
    EXPECT_EQ(host.timerCalls, std::vector<int>{0});
    EXPECT_EQ(Load(moduleCx.engine->ThinkMode), 0);
}

TEST_F(ThinkTest, TheSameThinkTwiceGivesTheSameReports) {
    std::vector<LineReport> first;
    for (int round = 0; round < 2; ++round) {
        engine.FreeHash();
        ASSERT_GT(engine.NewGame(1200000, 0), 0u);
        Position(Middlegame);
        engine.SetTimeControl(0, 9, 0, 0, 0);
        engine.Go(1, 0);
        ASSERT_FALSE(host.reports.empty());
        if (round == 0) {
            first = host.reports;
            continue;
        }
        ASSERT_EQ(host.reports.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(host.reports[i].line, first[i].line) << i;
            EXPECT_EQ(host.reports[i].score, first[i].score) << i;
            EXPECT_EQ(host.reports[i].nodes, first[i].nodes) << i;
            EXPECT_EQ(host.reports[i].linesDone, first[i].linesDone) << i;
        }
    }
}

TEST_F(ThinkTest, ASingleLegalMoveEndsAfterTheDepthThreeIteration) {
    Position(OneLegalMove);
    engine.SetTimeControl(1, 60, 0, 0, 0);  // a minute a move: time never ends it
    engine.Go(1, 0);
    ASSERT_FALSE(host.reports.empty());
    EXPECT_EQ(moduleCx.search.IterationDepth, 3);
    EXPECT_EQ(host.reports.back().depth, 3);
    EXPECT_EQ(host.reports.back().linesDone, 1);
    EXPECT_EQ(host.ChosenMove(), M("h8h7"));
    EXPECT_EQ(host.timerCalls, (std::vector<int>{480000, 0}));  // armed, then cancelled
}

TEST_F(ThinkTest, AMateFoundEndsTheThink) {
    Position(BackRankMate);
    engine.SetTimeControl(1, 60, 0, 0, 0);
    engine.Go(1, 0);
    ASSERT_FALSE(host.reports.empty());
    EXPECT_EQ(host.reports.back().score, 9997);
    EXPECT_EQ(host.ChosenMove(), M("d1d8"));
    EXPECT_EQ(moduleCx.search.IterationDepth, 3);
}

TEST_F(ThinkTest, NoLegalMoveReportsNothing) {
    Position("7k/5Q2/6K1/8/8/8/8/8 b - -");  // stalemate
    engine.SetTimeControl(1, 60, 0, 0, 0);
    engine.Go(1, 0);
    EXPECT_TRUE(host.reports.empty());
    EXPECT_EQ(host.timerCalls, (std::vector<int>{480000, 0}));
}

// With a fresh table (nothing known about the root) and almost no time used,
// every iteration goes three units deeper: 3, 6, 9.
TEST_F(ThinkTest, IterationsDeepenByThreeWhileTimeIsPlenty) {
    Position("8/5pk1/6p1/7p/7P/6P1/5PK1/R7 w - -");
    engine.SetTimeControl(1, 60, 0, 0, 0);  // target 60 s: a fast iteration uses under 4 %
    host.onReport = [&](RecordingHost& h) {
        if (h.reports.back().depth >= 9) engine.StopNow();
    };
    engine.Go(1, 0);
    std::set<int> depths;
    for (const LineReport& report : host.reports) depths.insert(report.depth);
    EXPECT_EQ(depths, (std::set<int>{3, 6, 9}));
}

TEST_F(ThinkTest, TheOpeningNoiseShrinksWithTheMoveNumberAndThenStops) {
    const int32_t randomOpening[7] = {0, 1, 1, 0, 0, -9999, 0};
    struct Case {
        int moveNumber, low, high;
    };
    for (const Case c : {Case{10, -2, 2}, Case{20, -1, 1}, Case{33, 0, 0}}) {
        SCOPED_TRACE(c.moveNumber);
        std::set<int32_t> seen;
        for (int think = 0; think < 30; ++think) {
            Position(OneLegalMove);
            engine.SetMoveNumber(c.moveNumber);
            engine.SetOptions(randomOpening);
            engine.SetTimeControl(0, 2, 0, 0, 0);
            engine.Go(1, 0);
            seen.insert(moduleCx.eval.OpeningNoise);
        }
        EXPECT_GE(*seen.begin(), c.low);
        EXPECT_LE(*seen.rbegin(), c.high);
        if (c.low < 0) {
            EXPECT_GT(seen.size(), 1u);  // it does vary
        }
    }
    // Without the option there is none.
    const int32_t defaults[7] = {0, 0, 1, 0, 0, -9999, 0};
    engine.SetOptions(defaults);
    engine.SetMoveNumber(5);
    engine.Go(1, 0);
    EXPECT_EQ(moduleCx.eval.OpeningNoise, 0);
}

TEST_F(ThinkTest, MultiLineReportsEachLineWithItsOwnFirstMove) {
    Position(Middlegame);
    engine.SetTimeControl(0, 6, 0, 0, 0);
    engine.Go(4, 0);
    // The think's own reports close the iteration: lines 1 to 4, sent with
    // 0 to 3 lines done. No final report in multi-line mode.
    ASSERT_GE(host.reports.size(), 4u);
    const std::vector<LineReport> lines(host.reports.end() - 4, host.reports.end());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].linesDone, i);
        EXPECT_EQ(lines[i].depth, 6);
    }
    EXPECT_EQ(FirstMoves(lines).size(), 4u);
    EXPECT_EQ(moduleCx.search.LinesDone, 4);
}

TEST_F(ThinkTest, NoLineIsSearchedBeyondTheLegalMoves) {
    Position(TwoLegalMoves);
    engine.SetTimeControl(0, 4, 0, 0, 0);
    engine.Go(3, 0);
    ASSERT_GE(host.reports.size(), 2u);
    const std::vector<LineReport> lines(host.reports.end() - 2, host.reports.end());
    EXPECT_EQ(lines[0].linesDone, 0);
    EXPECT_EQ(lines[1].linesDone, 1);
    EXPECT_EQ(FirstMoves(lines), (std::set<Move>{M("h8h7"), M("c6c5")}));
    // After the second line the root counted one move: no third search.
    EXPECT_EQ(moduleCx.search.RootMovesSearched, 1);
    EXPECT_EQ(moduleCx.search.LinesDone, 2);
}

TEST_F(ThinkTest, MoreThanNinetyNineLinesSearchNinetyNine) {
    Position(ManyMoves);
    engine.SetTimeControl(0, 2, 0, 0, 0);
    engine.Go(150, 0);
    EXPECT_EQ(moduleCx.search.LinesDone, MaxThinkLines);
    // The iteration closes with the 99 lines, sent with 0 to 98 lines done.
    ASSERT_GE(host.reports.size(), static_cast<size_t>(MaxThinkLines));
    const std::vector<LineReport> lines(host.reports.end() - MaxThinkLines, host.reports.end());
    for (int i = 0; i < MaxThinkLines; ++i) EXPECT_EQ(lines[i].linesDone, i);
    EXPECT_EQ(FirstMoves(lines).size(), static_cast<size_t>(MaxThinkLines));
}

// Pondering: the time test only records that the budget is spent; the host's
// PonderHit then stops the think at once, since the last iteration completed.
TEST_F(ThinkTest, APonderingThinkGoesOnPastItsBudgetUntilPonderHit) {
    Position(Middlegame);
    engine.SetTimeControl(1, 1, 0, 0, 0);  // target 1000 ms, timer 8000 ms
    host.setTimerResult = 5;
    int ponderHitResult = -1;
    int ponderHits = 0;
    // A new depth is announced after the previous iteration completed, with
    // MayStop set and before anything can clear it.
    host.onCurrentMove = [&](RecordingHost& h) {
        if (h.currentMoves.back().second != NullMove || Load(moduleCx.engine->BudgetSpent) == 0 || ponderHits > 0) return;
        EXPECT_EQ(Load(moduleCx.engine->ThinkMode), 2);
        EXPECT_EQ(Load(moduleCx.engine->MayStop), 1);
        ++ponderHits;
        ponderHitResult = engine.PonderHit();
    };
    engine.Go(1, 1);
    EXPECT_EQ(ponderHits, 1);
    EXPECT_EQ(ponderHitResult, 5);  // PonderHit armed the timer: SetTimer's result
    EXPECT_EQ(Load(moduleCx.engine->StopRequested), 1);
    EXPECT_EQ(Load(moduleCx.engine->BudgetSpent), 1);
    // No timer while pondering; PonderHit arms it; the end cancels it.
    EXPECT_EQ(host.timerCalls, (std::vector<int>{8000, 0}));
    ASSERT_FALSE(host.reports.empty());
    EXPECT_NE(host.ChosenMove(), NullMove);
}

TEST_F(ThinkTest, StopNowInsideAReportEndsTheThinkWithOneFinalReport) {
    Position(Middlegame);
    engine.SetTimeControl(1, 600, 0, 0, 0);
    size_t reportsAtStop = 0;
    host.onReport = [&](RecordingHost& h) {
        if (reportsAtStop == 0 && h.reports.back().depth >= 7) {
            reportsAtStop = h.reports.size();
            EXPECT_EQ(engine.StopNow(), 1);
        }
    };
    engine.Go(1, 0);
    ASSERT_GT(reportsAtStop, 0u);
    ASSERT_EQ(host.reports.size(), reportsAtStop + 1);  // the final report only
    EXPECT_EQ(host.reports.back().depth, host.reports[reportsAtStop - 1].depth);
    EXPECT_EQ(host.timerCalls, (std::vector<int>{4800000, 0}));
}

// The exact per-move type keeps no extension back: the first TimeUp stops.
TEST_F(ThinkTest, TimeUpInsideAReportStopsAnExactTimeThink) {
    Position(Middlegame);
    engine.SetTimeControl(4, 30, 0, 0, 0);
    int timeUpResult = -1;
    host.onReport = [&](RecordingHost& h) {
        if (timeUpResult == -1 && h.reports.back().depth >= 5) timeUpResult = engine.TimeUp();
    };
    engine.Go(1, 0);
    EXPECT_EQ(timeUpResult, 0);
    EXPECT_EQ(Load(moduleCx.engine->StopRequested), 1);
    EXPECT_EQ(host.timerCalls, (std::vector<int>{30000, 0}));
}

// Whole-game time keeps an extension back: while the first iteration is not
// complete (MayStop 0) the first TimeUp re-arms the timer with it, the
// second stops.
TEST_F(ThinkTest, TimeUpTakesTheExtensionFirstThenStops) {
    Position(Middlegame);
    engine.SetTimeControl(2, 300, 0, 0, 0);  // timer 49666 ms, extended 149000 ms
    std::vector<int> timeUpResults;
    host.setTimerResult = 3;
    host.onReport = [&](RecordingHost&) {
        if (timeUpResults.empty()) {
            EXPECT_EQ(Load(moduleCx.engine->MayStop), 0);
            timeUpResults.push_back(engine.TimeUp());
            EXPECT_EQ(Load(moduleCx.engine->StopRequested), 0);
        } else if (timeUpResults.size() == 1) {
            timeUpResults.push_back(engine.TimeUp());
        }
    };
    engine.Go(1, 0);
    EXPECT_EQ(timeUpResults, (std::vector<int>{3, 0}));
    EXPECT_EQ(host.timerCalls, (std::vector<int>{49666, 99334, 0}));
    EXPECT_EQ(Load(moduleCx.engine->StopRequested), 1);
}

// A host thread stops an endless analysis (pondering, never ending on its
// own) once it has seen a few lines.
TEST_F(ThinkTest, StopNowFromAnotherThreadEndsAnEndlessThink) {
    Position(Middlegame);
    engine.SetTimeControl(1, 600, 0, 0, 0);
    std::atomic<int> reports{0};
    host.onReport = [&](RecordingHost&) { reports.fetch_add(1); };
    std::atomic<bool> done{false};
    std::chrono::steady_clock::time_point stoppedAt;
    std::thread stopper([&] {
        while (reports.load() < 3 && !done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stoppedAt = std::chrono::steady_clock::now();
        engine.StopNow();
    });
    engine.Go(1, 1);
    const auto returnedAt = std::chrono::steady_clock::now();
    done = true;
    stopper.join();
    EXPECT_GE(reports.load(), 3);
    // Generous: the search polls the flag after every child of the main search.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(returnedAt - stoppedAt).count(), 5000);
    EXPECT_EQ(host.timerCalls, std::vector<int>{0});  // pondering arms no timer
}

// A host timer thread fires TimeUp on an exact-time think.
TEST_F(ThinkTest, TimeUpFromAnotherThreadEndsTheThink) {
    Position(Middlegame);
    engine.SetTimeControl(4, 600, 0, 0, 0);
    std::atomic<int> reports{0};
    host.onReport = [&](RecordingHost&) { reports.fetch_add(1); };
    std::atomic<bool> done{false};
    std::thread timer([&] {
        while (reports.load() < 3 && !done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.TimeUp();
    });
    engine.Go(1, 0);
    done = true;
    timer.join();
    EXPECT_GE(reports.load(), 3);
    EXPECT_EQ(host.timerCalls, (std::vector<int>{600000, 0}));
}

}  // namespace
}  // namespace vigil
