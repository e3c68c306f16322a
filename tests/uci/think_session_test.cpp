// Scripted sessions of real thinks: reports, stop, several lines,
// tablebase scores, mate and node limits (time limits: clock_session_test).
#include <chrono>
#include <map>
#include <set>

#include "session_fixture.h"

namespace vigil::uci::test {
namespace {

// The value after `key` in a line ("score" -> "cp 25"; "depth" -> "9").
std::string Field(const std::string& line, const std::string& key, int words = 1) {
    std::vector<std::string> w = Words(line);
    // The bound keeps w[i + words] inside the line, so a key with too few words after it gives an
    // empty string. Keys match whole words: "pv" skips "multipv", and in "score mate 8" both
    // "score" and "mate" work as keys.
    for (std::size_t i = 0; i + words < w.size(); ++i)
        if (w[i] == key) {
            std::string value = w[i + 1];
            for (int k = 2; k <= words; ++k) value += " " + w[i + k];
            return value;
        }
    return {};
}

using UciThink = UciSession;

TEST_F(UciThink, GoDepthReportsLinesAndPlaysTheirFirstMove) {
    engine.Send("position startpos moves e2e4 e7e5");
    engine.Send("go depth 4");
    std::vector<std::string> best;
    std::vector<std::string> info = InfoLinesUntilBestMove(best, Patience(30000));
    ASSERT_FALSE(info.empty());
    for (const char* key : {" depth ", " score ", " nodes ", " nps ", " time ", " pv "})
        EXPECT_NE(info.back().find(key), std::string::npos) << key << " in " << info.back();
    ASSERT_GE(best.size(), 2u);
    const std::vector<std::string> pv = Words(info.back().substr(info.back().find(" pv ") + 4));
    EXPECT_EQ(best[1], pv[0]);
    EXPECT_TRUE(Contains(LegalMovesOf("startpos", {"e2e4", "e7e5"}), best[1]));
    if (best.size() == 4) {
        EXPECT_EQ(best[2], "ponder");
        EXPECT_EQ(best[3], pv[1]);
        EXPECT_TRUE(Contains(LegalMovesOf("startpos", {"e2e4", "e7e5", best[1]}), best[3]));
    }
}

TEST_F(UciThink, StopEndsARealThinkAtOnce) {
    engine.Send("position startpos");
    const double ms = FastestOfTries(50.0, [&] {
        engine.Send("go infinite");
        engine.Collect(Milliseconds(500));
        ExpectIsReadyAnsweredAtOnce(10.0);
        return Latency("stop", "bestmove", Patience(2000));
    });
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, ProtocolLimitMs(50.0));
}

TEST_F(UciThink, ThreeLinesHaveThreeDistinctFirstMoves) {
    engine.Send("setoption name MultiPV value 3");
    engine.Send("position startpos moves e2e4");
    engine.Send("go depth 4");
    std::vector<std::string> best;
    std::vector<std::string> info = InfoLinesUntilBestMove(best, Patience(60000));
    // The last report of each line at the deepest depth.
    std::map<std::string, std::string> firstMoves;
    const std::string depth = info.empty() ? "" : Field(info.back(), "depth");
    for (const std::string& line : info)
        if (Field(line, "depth") == depth) firstMoves[Field(line, "multipv")] = Field(line, "pv");
    ASSERT_EQ(firstMoves.size(), 3u) << engine.TranscriptText();
    std::set<std::string> distinct;
    for (const auto& [k, move] : firstMoves) distinct.insert(move);
    EXPECT_EQ(distinct.size(), 3u) << engine.TranscriptText();
    ASSERT_GE(best.size(), 2u);
    EXPECT_EQ(best[1], firstMoves["1"]);  // the best line's move, not the last line's
}

TEST_F(UciThink, TablebasesScoreRookMateAndKnightDraw) {
    if (!VIGIL_HAS_GAVIOTA) GTEST_SKIP() << "this build probes no tablebases";
    engine.Send("position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    engine.Send("go depth 5");
    std::vector<std::string> best;
    std::vector<std::string> info = InfoLinesUntilBestMove(best, Patience(30000));
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(Field(info.back(), "score"), "mate") << info.back();
    EXPECT_GT(std::stoi(Field(info.back(), "mate")), 0) << info.back();

    engine.Send("position fen 8/8/8/4k3/8/8/8/N3K3 w - - 0 1");
    engine.Send("go depth 5");
    info = InfoLinesUntilBestMove(best, Patience(30000));
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(Field(info.back(), "score", 2), "cp 0") << info.back();

    // Without tables the rook ending is no mate within this depth.
    engine.Send("setoption name GaviotaTbPath value <empty>");
    engine.WaitForPrefix("info string tablebases", Patience(3000));
    engine.Send("position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    engine.Send("go depth 5");
    info = InfoLinesUntilBestMove(best, Patience(30000));
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(Field(info.back(), "score"), "cp") << info.back();
}

TEST_F(UciThink, MateAndNodeLimits) {
    // A back-rank mate in one is a mate within two.
    engine.Send("position fen 3r2k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1");
    engine.Send("go mate 2");
    std::vector<std::string> best;
    std::vector<std::string> info = InfoLinesUntilBestMove(best, Patience(30000));
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(Field(info.back(), "score", 2), "mate 1") << info.back();
    ASSERT_GE(best.size(), 2u);
    EXPECT_EQ(best[1], "d1d8");

    engine.Send("position startpos");
    engine.Send("go nodes 20000");
    info = InfoLinesUntilBestMove(best, Patience(30000));
    ASSERT_FALSE(info.empty());
    // The stop is timed from an estimate of the node rate between reports,
    // so it may come a little short of the limit (19463 was seen on a busy
    // core), never far.
    EXPECT_GE(std::stoull(Field(info.back(), "nodes")), 18000u) << info.back();
    EXPECT_TRUE(Contains(LegalMovesOf("startpos"), best[1]));
}

}  // namespace
}  // namespace vigil::uci::test
