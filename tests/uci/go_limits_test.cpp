// Scripted sessions of how a `go` ends: depth in plies and a stop before it
// that still plays a searched move, malformed `go` commands that end by
// themselves, the end of input and `quit` during a think, the node limit.
#include <chrono>

#include "session_fixture.h"

namespace vigil::uci::test {
namespace {

// The number after `key` in an info line; -1 when there is none.
int64_t NumberAfter(const std::string& line, const std::string& key) {
    const std::vector<std::string> words = Words(line);
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == key) return std::stoll(words[i + 1]);
    return -1;
}

std::string FirstPvMove(const std::string& line) { return Words(line.substr(line.find(" pv ") + 4))[0]; }

class UciGo : public UciSession {
protected:
    // The move played is the first move of the last line reported, never a
    // fallback chosen without a search.
    void ExpectSearchedMove(const std::vector<std::string>& info, const std::vector<std::string>& best) {
        ASSERT_FALSE(info.empty()) << engine.TranscriptText();
        ASSERT_GE(best.size(), 2u) << engine.TranscriptText();
        EXPECT_EQ(best[1], FirstPvMove(info.back())) << engine.TranscriptText();
        EXPECT_EQ(engine.TranscriptText().find("no line was reported"), std::string::npos) << engine.TranscriptText();
    }
};

// The think deepens until an iteration of the asked plies is complete and
// then ends by itself; every report's depth is in plies, none beyond the
// iteration that was running when it stopped.
TEST_F(UciGo, DepthIsInPliesAndEndsByItself) {
    engine.Send("position startpos moves e2e4 e7e5");
    for (int plies : {1, 3, 5}) {
        engine.Send("go depth " + std::to_string(plies));
        std::vector<std::string> best;
        const std::vector<std::string> info = InfoLinesUntilBestMove(best, Patience(60000));
        ExpectSearchedMove(info, best);
        EXPECT_GE(NumberAfter(info.back(), "depth"), plies) << engine.TranscriptText();
        for (const std::string& line : info) EXPECT_LE(NumberAfter(line, "depth"), plies) << line;
    }
}

// A depth alone is searched the same way whatever the machine's speed: the
// same think from a new game counts the same nodes and plays the same line.
TEST_F(UciGo, DepthAloneIsRepeatable) {
    std::vector<std::string> lines;
    for (int run = 0; run < 2; ++run) {
        engine.Send("ucinewgame");
        engine.Send("position fen r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 3 6");
        engine.Send("go depth 5");
        std::vector<std::string> best;
        const std::vector<std::string> info = InfoLinesUntilBestMove(best, Patience(60000));
        ASSERT_FALSE(info.empty()) << engine.TranscriptText();
        const std::string& last = info.back();
        lines.push_back("nodes " + std::to_string(NumberAfter(last, "nodes")) + last.substr(last.find(" pv ")));
    }
    EXPECT_EQ(lines[0], lines[1]);
}

// A depth far beyond what the time allows: a move time, a `stop`, or the end
// of input ends the think, and the deepest line found so far is played.
TEST_F(UciGo, DepthStoppedEarlyPlaysTheDeepestLineFound) {
    engine.Send("position startpos moves e2e4 e7e5");
    std::vector<std::string> best;
    const auto start = std::chrono::steady_clock::now();
    engine.Send("go depth 30 movetime 1000");
    std::vector<std::string> info = InfoLinesUntilBestMove(best, Patience(10000));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(ms, ProtocolLimitMs(1100.0));
    ExpectSearchedMove(info, best);
    // In a second the search gets well past its first plies.
    EXPECT_GE(NumberAfter(info.back(), "depth"), SlowFactor == 1 ? 5 : 1) << info.back();

    // The lines reported before the stop count too.
    engine.Send("go depth 30");
    info.clear();
    for (const std::string& line : engine.Collect(Milliseconds(500)))
        if (IsInfoLine(line)) info.push_back(line);
    engine.Send("stop");
    for (const std::string& line : InfoLinesUntilBestMove(best, Patience(2000))) info.push_back(line);
    ExpectSearchedMove(info, best);
}

// Each malformed `go` says what was wrong and still ends in a bestmove
// without a stop: with no valid limit left it thinks for a second.
TEST_F(UciGo, MalformedGoEndsByItself) {
    const struct {
        const char* go;
        const char* named;
    } cases[] = {
        {"go depth abc", "go depth needs a whole number"},
        {"go movetime", "go movetime needs a whole number"},
        {"go nodes -x", "go nodes needs a whole number"},
        {"go sideways", "unknown parameter 'sideways'"},
        {"go perft", "go perft needs a whole number"},
    };
    engine.Send("position startpos moves d2d4");
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        engine.Send(c.go);
        auto error = engine.WaitForPrefix("info string error:", Patience(2000));
        ASSERT_TRUE(error) << c.go << "\n" << engine.TranscriptText();
        EXPECT_NE(error->find(c.named), std::string::npos) << *error;
        std::vector<std::string> best;
        const std::vector<std::string> info = InfoLinesUntilBestMove(best, Patience(3000));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(ms, 900) << c.go;
        EXPECT_LE(ms, ProtocolLimitMs(1200.0)) << c.go;
        ExpectSearchedMove(info, best);
    }
    // A malformed part beside a good limit: the good limit counts.
    engine.Send("go depth 2 nodes many");
    std::vector<std::string> best;
    ExpectSearchedMove(InfoLinesUntilBestMove(best, Patience(10000)), best);
}

// The end of input and `quit` stop any think within 50 ms, print its move
// and end the program.
TEST(UciGoEnd, EndOfInputAndQuitStopAThinkAtOnce) {
    for (const char* end : {"eof", "quit"})
        for (const char* go :
             {"go depth 30", "go movetime 20000", "go wtime 600000 btime 600000", "go nodes 2000000000", "go infinite"}) {
            const double ms = FastestOfTries(50.0, [&] {
                EngineProcess engine;
                engine.Send("position startpos moves e2e4");
                engine.Send(go);
                engine.Collect(Milliseconds(300));
                const auto start = std::chrono::steady_clock::now();
                if (std::string(end) == "quit")
                    engine.Send("quit");
                else
                    engine.CloseInput();
                EXPECT_EQ(engine.WaitExit(Patience(3000)), 0) << end << " " << go;
                const double elapsed =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                const std::string text = engine.TranscriptText();
                EXPECT_NE(text.find("bestmove "), std::string::npos) << end << " " << go << "\n" << text;
                EXPECT_EQ(text.find("no line was reported"), std::string::npos) << end << " " << go << "\n" << text;
                return elapsed;
            });
            EXPECT_LE(ms, ProtocolLimitMs(50.0)) << end << " " << go;
        }
}

// The engine reports its node count only with a line, so the front end
// times its stop from the rate it has seen: the count lands close to the
// limit, not at the next report (often several times the limit).
TEST_F(UciGo, NodeLimitIsKeptClosely) {
    if (SlowFactor != 1) GTEST_SKIP() << "the node rate of a sanitizer build swings too much to hold a limit closely";
    engine.Send("position startpos moves e2e4 e7e5 g1f3 b8c6");
    for (int64_t limit : {300000, 3000000}) {
        engine.Send("go nodes " + std::to_string(limit));
        std::vector<std::string> best;
        const std::vector<std::string> info = InfoLinesUntilBestMove(best, Patience(30000));
        ExpectSearchedMove(info, best);
        const int64_t nodes = NumberAfter(info.back(), "nodes");
        EXPECT_GE(nodes, limit * 85 / 100) << info.back();
        EXPECT_LE(nodes, limit * 115 / 100) << info.back();
    }
}

}  // namespace
}  // namespace vigil::uci::test
