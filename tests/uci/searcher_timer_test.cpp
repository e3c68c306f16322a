// The front end's timers against a scripted engine: when TimeUp, the end of
// the extension and the hard deadline reach a think, with and without a
// ponderhit. The scripted engine stands in for the module's timer protocol:
// it asks for a timer when its think starts and at a ponderhit, takes one
// extension at its first TimeUp (or ignores TimeUp altogether), and stops at
// the second TimeUp or at StopNow.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine_process.h"
#include "searcher.h"

namespace vigil::uci {
namespace {

using Ms = std::chrono::duration<double, std::milli>;

struct Scripted {
    static inline HostCallbacks host{};
    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    static inline bool stopped = false;
    static inline bool ignoreTimeUp = false;
    static inline int timeUps = 0;
    static inline Clock::time_point start;
    static inline std::vector<std::pair<std::string, double>> events;  // what, ms after Start

    static void Note(const std::string& what) { events.emplace_back(what, Ms(Clock::now() - start).count()); }

    static void SetTimeControl(int, int, int, int, int) {}
    static int Go(int, int mode) {
        host.ReportNodes(0);  // the think shows that it runs
        if (mode == 0) host.SetTimer(1000);
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(10), [] { return stopped; });
        lock.unlock();
        host.SetTimer(0);
        return 0;
    }
    static int PonderHit() {
        std::lock_guard lock(mutex);
        Note("ponderhit");
        return host.SetTimer(1000);
    }
    static int TimeUp() {
        std::lock_guard lock(mutex);
        Note("timeup");
        if (ignoreTimeUp) return 0;
        if (++timeUps == 1) return host.SetTimer(500);  // the one extension
        stopped = true;
        changed.notify_all();
        return 0;
    }
    static int StopNow() {
        std::lock_guard lock(mutex);
        Note("stop");
        stopped = true;
        changed.notify_all();
        return 1;
    }
};

class SearcherTimers : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Close(); }

    void Close() {
        if (output_ == nullptr) return;
        std::fclose(output_);
        output_ = nullptr;
        std::remove(path_.c_str());
    }

    // A fresh scripted engine and output, for the next think.
    void Reset() {
        Close();
        Scripted::events.clear();
        Scripted::stopped = false;
        Scripted::ignoreTimeUp = false;
        Scripted::timeUps = 0;
        engine_.SetTimeControl = Scripted::SetTimeControl;
        engine_.Go = Scripted::Go;
        engine_.PonderHit = Scripted::PonderHit;
        engine_.TimeUp = Scripted::TimeUp;
        engine_.StopNow = Scripted::StopNow;
        Searcher::FillCallbacks(Scripted::host);
        // A file of the front end's output (tmpfile() may not write on Windows).
        path_ = (std::filesystem::temp_directory_path() /
                 ("vigil-searcher-timers-" + std::to_string(Clock::now().time_since_epoch().count()) + ".txt"))
                    .string();
        output_ = std::fopen(path_.c_str(), "w+");
        ASSERT_NE(output_, nullptr) << path_;
    }

    // Runs a think on `plan`; with `ponderHitMs` it ponders and the ponderhit
    // comes then. Returns what the front end wrote.
    std::string Run(const ThinkPlan& plan, int ponderHitMs = -1) {
        {
            Writer writer(output_);
            Searcher searcher(engine_, writer, 1 << 20);
            Searcher::Request request;
            request.plan = plan;
            request.root = rules::TakeSnapshot(GamePosition{});
            Scripted::start = Clock::now();
            searcher.Start(request);
            if (ponderHitMs >= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(ponderHitMs) -
                                            (Clock::now() - Scripted::start));
                searcher.PonderHit();
            }
            searcher.Wait();
        }
        std::string text;
        std::rewind(output_);
        for (int c; (c = std::fgetc(output_)) != EOF;) text += static_cast<char>(c);
        return text;
    }

    // The time of the n-th event `what` (from 0), -1 when there is none.
    static double At(const std::string& what, int n = 0) {
        std::lock_guard lock(Scripted::mutex);
        for (const auto& [event, ms] : Scripted::events)
            if (event == what && n-- == 0) return ms;
        return -1;
    }

    // A timer never fires early; a busy machine may wake it late.
    static void ExpectAt(double ms, double expected) {
        EXPECT_GE(ms, expected - 1);
        EXPECT_LE(ms, expected + 150 * test::SlowFactor);
    }

    static ThinkPlan ClockPlan(TimerOrigin origin) {
        ThinkPlan plan;
        plan.controlType = control::HostClock;
        plan.timeUpMs = 300;
        plan.extensionMs = 500;
        plan.hardLimitMs = 900;
        plan.timerOrigin = origin;
        return plan;
    }

    EngineFunctions engine_{};
    std::string path_;
    std::FILE* output_ = nullptr;
};

TEST_F(SearcherTimers, TimeUpAndExtensionComeAtThePlannedTimes) {
    const std::string output = Run(ClockPlan(TimerOrigin::ThinkStart));
    ExpectAt(At("timeup", 0), 300);
    ExpectAt(At("timeup", 1), 500);
    EXPECT_EQ(At("stop"), -1);
    EXPECT_EQ(output.find("hard deadline"), std::string::npos) << output;
}

// A clock think's timers count from `go ponder`, as the engine's stopwatch
// does: after a ponderhit at 150 ms, TimeUp at 300 and the extension's end
// at 500, not 150 ms later.
TEST_F(SearcherTimers, PonderedTimeCountsForAClockThink) {
    ThinkPlan plan = ClockPlan(TimerOrigin::ThinkStart);
    plan.pondering = true;
    plan.mode = 1;
    Run(plan, 150);
    ExpectAt(At("ponderhit"), 150);
    ExpectAt(At("timeup", 0), 300);
    ExpectAt(At("timeup", 1), 500);

    // A ponder longer than the first TimeUp: it fires at the ponderhit.
    Reset();
    Run(plan, 350);
    ExpectAt(At("timeup", 0), 350);
    ExpectAt(At("timeup", 1), 500);
}

// A move time counts from the ponderhit, when the clock starts.
TEST_F(SearcherTimers, MoveTimeCountsFromThePonderHit) {
    ThinkPlan plan = ClockPlan(TimerOrigin::ClockStart);
    plan.controlType = control::ExactMoveTime;
    plan.extensionMs = 300;
    plan.pondering = true;
    plan.mode = 1;
    Run(plan, 150);
    ExpectAt(At("timeup", 0), 450);
}

// An engine that has not stopped at TimeUp (here: ignores it) is stopped by
// the hard deadline, counted from the clock's start (the ponderhit), and
// the front end says so, naming the earlier stop.
TEST_F(SearcherTimers, HardDeadlineStopsWhatTimeUpDidNot) {
    Scripted::ignoreTimeUp = true;
    ThinkPlan plan = ClockPlan(TimerOrigin::ThinkStart);
    plan.hardLimitMs = 400;
    std::string output = Run(plan);
    ExpectAt(At("stop"), 400);
    EXPECT_NE(output.find("info string hard deadline: stopped after "), std::string::npos) << output;
    EXPECT_LT(output.find(" ms (asked to stop before)\n"), output.find("bestmove ")) << output;

    Reset();
    Scripted::ignoreTimeUp = true;
    plan.pondering = true;
    plan.mode = 1;
    output = Run(plan, 150);
    ExpectAt(At("stop"), 550);
    EXPECT_NE(output.find("info string hard deadline"), std::string::npos) << output;
}

}  // namespace
}  // namespace vigil::uci
