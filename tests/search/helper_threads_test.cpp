// Thinks on several threads, driven through the operation table as a host
// drives them. Nothing here assumes that two such thinks search the same
// tree: what must hold is what a host relies on.
#include "search/helper_threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#include <unistd.h>
#endif

#include "board/constants.h"
#include "bench_positions.h"
#include "host/engine_api.h"
#include "host/interface_state.h"
#include "search/search_state.h"
#include "support/recording_host.h"

namespace vigil {
namespace {

// These tests drive the module's operations, so they read the module's own
// context, not a context of their own.
GameContext& moduleCx = DefaultEngine().context;

using testing_support::LineReport;
using testing_support::RecordingHost;

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int SlowFactor = 10;
#else
constexpr int SlowFactor = 1;
#endif

// Threads of this process, where the system tells (-1 elsewhere).
int ProcessThreads() {
#if defined(__linux__)
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
#else
    return -1;
#endif
}

class HelperThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        host.Install(engine);
        ASSERT_GT(engine.NewGame(8 << 20, 0), 0u);
    }
    void TearDown() override {
        moduleCx.engine->Helpers.SetStartVeto(nullptr);
        ResetEngineState();
    }

    void UseThreads(int threads) {
        int32_t options[7];
        engine.GetDefaultOptions(options);
        options[3] = threads;
        engine.SetOptions(options);
    }

    // A fixed-depth think on `text`; false when it cannot be set up.
    void ThinkAtDepth(const char* text, int depth) {
        ASSERT_EQ(engine.SetPosition(text), 0) << text;
        host.Clear();
        engine.SetTimeControl(0, depth, 0, 0, 0);
        engine.Go(1, 0);
    }

    // Every reported score lies within the score range, and every reported
    // line starts with a legal move of the position (the whole line is
    // replayed below, in EveryReportedLinePlaysAsLegalMoves).
    void ExpectSoundReports(const char* text) {
        ASSERT_FALSE(host.reports.empty()) << text;
        for (const LineReport& report : host.reports) {
            EXPECT_GE(report.score, -MaxScore) << text;
            EXPECT_LE(report.score, MaxScore) << text;
            ASSERT_EQ(engine.SetPosition(text), 0);
            EXPECT_EQ(engine.PlayMove(report.line.front(), 0), 0) << text << ": move " << std::hex << report.line.front();
        }
    }

    RecordingHost host;
    EngineFunctions engine{};
};

// With 0 or 1 thread asked for the search is the one-thread search: the
// same nodes and the same line, and no helper, at every depth.
TEST_F(HelperThreadsTest, OneThreadSearchesTheOneThreadTree) {
    const char* position = bench::Positions[6];
    std::vector<std::pair<unsigned, std::vector<Move>>> thinks;
    for (int threads : {0, 1}) {
        UseThreads(threads);
        engine.ClearHash();
        host.onReport = [](RecordingHost&) { EXPECT_EQ(moduleCx.engine->Helpers.Running(), 0); };
        ThinkAtDepth(position, 9);
        ASSERT_FALSE(host.reports.empty());
        thinks.emplace_back(host.lastNodes, host.reports.back().line);
    }
    EXPECT_EQ(thinks[0], thinks[1]);
}

// Every bench position, at 2, 4 and 8 threads: legal moves, scores in
// range, and the node count reported as the sum of all threads'.
TEST_F(HelperThreadsTest, EveryBenchPositionGetsALegalLineOnEveryThreadCount) {
    const int depth = SlowFactor == 1 ? 9 : 6;
    for (int threads : {2, 4, 8}) {
        UseThreads(threads);
        int helpersSeen = 0;
        host.onReport = [&helpersSeen](RecordingHost&) { helpersSeen = std::max(helpersSeen, moduleCx.engine->Helpers.Running()); };
        uint64_t helperNodes = 0;
        for (int i = 0; i < bench::PositionCount; ++i) {
            engine.NewGame(8 << 20, 0);
            ThinkAtDepth(bench::Positions[i], depth);
            EXPECT_EQ(host.lastNodes, moduleCx.board.NodeCount + moduleCx.engine->Helpers.NodeCount()) << bench::Positions[i];
            helperNodes += moduleCx.engine->Helpers.NodeCount();
            ExpectSoundReports(bench::Positions[i]);
        }
        EXPECT_EQ(helpersSeen, threads - 1);
        EXPECT_GT(helperNodes, 0u) << threads << " threads";
    }
}

// Every line reported at 1, 2 and 4 threads plays move by move as legal
// game moves from the position searched, to its end. (Bench position 6 at
// depth 6 reports a line whose last move leaves its king in check; the
// report ends before it.)
TEST_F(HelperThreadsTest, EveryReportedLinePlaysAsLegalMoves) {
    const std::vector<int> depths = SlowFactor == 1 ? std::vector<int>{5, 6, 7, 8} : std::vector<int>{6};
    for (int depth : depths) {
        for (int threads : {1, 2, 4}) {
            UseThreads(threads);
            for (int i = 0; i < bench::PositionCount; ++i) {
                engine.NewGame(8 << 20, 0);
                ThinkAtDepth(bench::Positions[i], depth);
                for (const LineReport& report : host.reports) {
                    ASSERT_EQ(engine.SetPosition(bench::Positions[i]), 0);
                    for (size_t k = 0; k < report.line.size(); ++k)
                        ASSERT_EQ(engine.PlayMove(report.line[k], 0), 0)
                            << threads << " threads, depth " << depth << ", " << bench::Positions[i] << ": move " << k + 1
                            << " of " << report.line.size();
                }
            }
        }
    }
}

// A mate found on one thread is found on several, at the same or a
// shorter distance.
TEST_F(HelperThreadsTest, MatesAreKeptOnEveryThreadCount) {
    // Mates in one, two and three, found well within the depth.
    const char* const mates[] = {
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
        "r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - -",
        "6k1/5ppp/8/8/8/8/r4PPP/6K1 b - -",
        "8/8/8/8/8/2K5/1p5Q/1k6 w - -",
        "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - -",
        "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -",
    };
    const int depth = SlowFactor == 1 ? 9 : 7;
    for (const char* mate : mates) {
        UseThreads(1);
        engine.NewGame(8 << 20, 0);
        ThinkAtDepth(mate, depth);
        ASSERT_FALSE(host.reports.empty());
        const int oneThread = host.reports.back().score;
        ASSERT_GE(oneThread, MateBound) << mate;
        for (int threads : {2, 4, 8}) {
            UseThreads(threads);
            engine.NewGame(8 << 20, 0);
            ThinkAtDepth(mate, depth);
            ExpectSoundReports(mate);
            EXPECT_GE(host.reports.back().score, oneThread) << mate << " at " << threads << " threads";
        }
    }
}

// A host stops an endless think on eight threads: Go returns within 50 ms
// with the engine's move, and no thread of the think is left.
TEST_F(HelperThreadsTest, AStopEndsAnEightThreadThinkAtOnceAndLeavesNoThread) {
    UseThreads(8);
    // A first think, so that whatever threads the runtime starts for itself
    // along with the first ones (a sanitizer's, say) are there before counting.
    ThinkAtDepth(bench::Positions[5], 5);
    ASSERT_EQ(engine.SetPosition(bench::Positions[5]), 0);
    host.Clear();
    engine.SetTimeControl(1, 600, 0, 0, 0);
    std::atomic<int> reports{0};
    host.onReport = [&](RecordingHost&) { reports.fetch_add(1); };
    std::atomic<bool> done{false};
    std::chrono::steady_clock::time_point stoppedAt;
    int threadsDuringThink = 0;
    const int threadsBefore = ProcessThreads();
    std::thread stopper([&] {
        while (reports.load() < 4 && !done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        threadsDuringThink = ProcessThreads();
        stoppedAt = std::chrono::steady_clock::now();
        engine.StopNow();
    });
    engine.Go(1, 1);  // pondering: it never ends by itself
    const auto returnedAt = std::chrono::steady_clock::now();
    done = true;
    stopper.join();
    // Under a process emulator (the 32-bit build runs under qemu) a joined
    // thread's task can stay listed for a moment; a thread left running
    // would stay for good.
    int threadsAfter = ProcessThreads();
    for (int wait = 0; wait < 200 && threadsAfter > threadsBefore; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        threadsAfter = ProcessThreads();
    }
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(returnedAt - stoppedAt).count(), 50 * SlowFactor);
    EXPECT_NE(host.ChosenMove(), NullMove);
    EXPECT_EQ(moduleCx.engine->Helpers.Running(), 0);
    // The stopper and the seven helpers are gone once Go has returned, and
    // nothing is left over. Counted as differences: a process emulator (the
    // 32-bit build runs under qemu) may end a thread of its own meanwhile.
    if (threadsBefore > 0) {
        EXPECT_GE(threadsDuringThink - threadsAfter, 1 + 7);
        EXPECT_LE(threadsAfter, threadsBefore);
    }
}

#if defined(__linux__)
// The threads of this process, each with the processors it may run on.
std::vector<std::pair<pid_t, cpu_set_t>> ThreadsAndProcessors() {
    std::vector<std::pair<pid_t, cpu_set_t>> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
        cpu_set_t allowed;
        if (sched_getaffinity(tid, sizeof allowed, &allowed) == 0) threads.emplace_back(tid, allowed);
    }
    return threads;
}

// A helper starts off the processor that the think's thread is on, on any
// other that the think's thread may use; a think's thread that may use
// only one processor gives its helpers that one.
TEST_F(HelperThreadsTest, HelpersStartOffTheThinkThreadsProcessor) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE && processors.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &before)) processors.push_back(cpu);
    if (processors.size() < 2) GTEST_SKIP() << "this process may use one processor only";
    UseThreads(2);
    // A first think, so that whatever threads the runtime starts for itself
    // along with the first ones (a sanitizer's, say) are there before.
    ThinkAtDepth(bench::Positions[5], 5);
    for (const size_t usable : {size_t{1}, size_t{2}}) {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        for (size_t i = 0; i < usable; ++i) CPU_SET(processors[i], &mine);
        ASSERT_EQ(sched_setaffinity(0, sizeof mine, &mine), 0);
        std::vector<pid_t> earlier;
        for (const auto& [tid, allowed] : ThreadsAndProcessors()) earlier.push_back(tid);
        // The threads that the think started, as its first report sees them.
        std::vector<cpu_set_t> started;
        bool looked = false;
        host.onReport = [&](RecordingHost&) {
            if (looked || moduleCx.engine->Helpers.Running() != 1) return;
            looked = true;
            for (const auto& [tid, allowed] : ThreadsAndProcessors())
                if (std::find(earlier.begin(), earlier.end(), tid) == earlier.end()) started.push_back(allowed);
        };
        ThinkAtDepth(bench::Positions[6], 9);
        ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
        ASSERT_TRUE(looked) << usable << " usable";
        ASSERT_EQ(started.size(), 1u) << usable << " usable";
        cpu_set_t inside;
        CPU_AND(&inside, &started[0], &mine);
        EXPECT_TRUE(CPU_EQUAL(&inside, &started[0])) << usable << " usable: the helper may run elsewhere";
        EXPECT_EQ(CPU_COUNT(&started[0]), 1) << usable << " usable";
    }
}
#endif

// A helper that cannot be started leaves the think to those that were:
// the third of seven is refused, two search beside the think's thread.
TEST_F(HelperThreadsTest, AHelperThatCannotStartLeavesTheThinkToTheOthers) {
    UseThreads(8);
    moduleCx.engine->Helpers.SetStartVeto([](int helper) { return helper >= 3; });
    int helpersSeen = 0;
    host.onReport = [&helpersSeen](RecordingHost&) { helpersSeen = std::max(helpersSeen, moduleCx.engine->Helpers.Running()); };
    ThinkAtDepth(bench::Positions[6], SlowFactor == 1 ? 11 : 7);
    EXPECT_EQ(helpersSeen, 2);
    ExpectSoundReports(bench::Positions[6]);
    EXPECT_GT(moduleCx.engine->Helpers.NodeCount(), 0u);

    // None can start: the think runs alone, on the table in place.
    moduleCx.engine->Helpers.SetStartVeto([](int) { return true; });
    helpersSeen = 0;
    ThinkAtDepth(bench::Positions[6], 7);
    EXPECT_EQ(helpersSeen, 0);
    EXPECT_FALSE(moduleCx.engine->TranspositionTable.shared);
    ExpectSoundReports(bench::Positions[6]);
}

}  // namespace
}  // namespace vigil
