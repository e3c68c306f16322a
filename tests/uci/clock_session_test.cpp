// Scripted sessions that time real thinks: movetime to the millisecond,
// clocks, a depth under a clock, and the clock across a ponderhit.
#include <algorithm>
#include <chrono>
#include <thread>

#include "session_fixture.h"
#include "think_plan.h"

namespace vigil::uci::test {
namespace {

// A middlegame with many moves and nothing forced: a think here ends by
// time, not by a decided position.
constexpr const char* Middlegame = "position fen r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 3 6";

class UciClock : public UciSession {
protected:
    // The ms from `go ...` to bestmove, and whether a hard-deadline line came before it.
    double Think(const std::string& go, bool& hardDeadline, int patienceMs = 10000) {
        const auto start = std::chrono::steady_clock::now();
        engine.Send(go);
        hardDeadline = false;
        while (auto line = engine.WaitFor([](const std::string&) { return true; }, Patience(patienceMs))) {
            if (line->rfind("info string hard deadline", 0) == 0) hardDeadline = true;
            if (line->rfind("bestmove", 0) == 0)
                return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        ADD_FAILURE() << "no bestmove after " << go << ":\n" << engine.TranscriptText();
        return -1;
    }
};

// The engine's exact type counts whole seconds; the front end's TimeUp ends
// the think at the given ms. Three thinks a time, below, across and above
// a whole second: the median must lie in [0.9 T, T + 50 ms], and none may
// miss by as much as a second's rounding would.
TEST_F(UciClock, MoveTimeIsKeptToTheMillisecond) {
    engine.Send(Middlegame);
    for (int moveTime : {150, 700, 1300}) {
        std::vector<double> ms;
        for (int run = 0; run < 3; ++run) {
            bool hard = false;
            ms.push_back(Think("go movetime " + std::to_string(moveTime), hard));
        }
        std::sort(ms.begin(), ms.end());
        EXPECT_GE(ms.front(), 0.9 * moveTime) << "movetime " << moveTime;
        EXPECT_LE(ms[1], ProtocolLimitMs(moveTime + 50.0)) << "movetime " << moveTime;
        EXPECT_LE(ms.back(), ProtocolLimitMs(moveTime + 250.0)) << "movetime " << moveTime;
    }
}

TEST_F(UciClock, ClockThinksStayInsideTheirDeadline) {
    engine.Send(Middlegame);
    bool hard = false;
    const int64_t deadline = BudgetForClock(2000, 20, 0, 30, 0, 6).hardLimitMs;
    double ms = Think("go wtime 2000 btime 2000 winc 20 binc 20", hard);
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, ProtocolLimitMs(deadline + 50.0));
    // A flagging clock still gets a legal move at once.
    ms = FastestOfTries(50.0, [&] { return Think("go wtime 5 btime 5", hard); });
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, ProtocolLimitMs(50.0));
}

// A depth that the clock cannot reach: the clock's own think ends it, on
// the engine's timers (the hard deadline stopping an engine that did not
// stop is tested with a scripted engine in searcher_timer_test), and the
// move is a searched one, not a fallback.
TEST_F(UciClock, DepthBeyondTheClockEndsOnTheClock) {
    engine.Send(Middlegame);
    bool hard = false;
    const ClockBudget budget = BudgetForClock(1000, 0, 0, 30, 0, 6);
    const double ms = Think("go depth 30 wtime 1000 btime 1000", hard);
    EXPECT_FALSE(hard) << engine.TranscriptText();
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, ProtocolLimitMs(budget.hardLimitMs + 50.0));
    EXPECT_EQ(engine.TranscriptText().find("no line was reported"), std::string::npos) << engine.TranscriptText();
}

// The think's timers count from `go ponder`, as the engine's stopwatch
// does, and the hard deadline from the ponderhit, when the clock starts.
TEST_F(UciClock, PonderHitCountsThePonderedTime) {
    const ClockBudget budget = BudgetForClock(20000, 0, 0, 30, 0, 6);
    engine.Send(Middlegame);
    // Pondered for longer than the extension may last: the move comes at once.
    double ms = FastestOfTries(50.0, [&] {
        engine.Send("go ponder wtime 20000 btime 20000");
        for (const std::string& line : engine.Collect(Milliseconds(budget.extensionMs + 200)))
            EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
        return Latency("ponderhit", "bestmove", Patience(5000));
    });
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, ProtocolLimitMs(50.0));

    // A ponderhit at once: a think of its own, inside the deadline from the ponderhit.
    engine.Send("go ponder wtime 20000 btime 20000");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ms = Latency("ponderhit", "bestmove", Patience(5000));
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, ProtocolLimitMs(budget.hardLimitMs + 50.0));
}

}  // namespace
}  // namespace vigil::uci::test
