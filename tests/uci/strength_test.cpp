// A weaker Vigil on request: the limits per rating and the choice among the
// searched lines; and a session that plays one of its lines.
#include "strength.h"

#include <gtest/gtest.h>

#include <map>

#include "session_fixture.h"

namespace vigil::uci {
namespace {

TEST(UciStrength, LimitsGrowWithTheRatingToFullStrength) {
    std::optional<StrengthLimit> previous;
    for (int elo = WeakestElo; elo < StrongestElo; elo += 50) {
        const std::optional<StrengthLimit> limit = LimitForElo(elo);
        ASSERT_TRUE(limit) << elo;
        // A spread chooses among lines; with none, one line is all it needs.
        EXPECT_GE(limit->lines, limit->spreadCentipawns > 0 ? 2 : 1) << elo;
        if (previous) {
            EXPECT_GT(limit->nodes, previous->nodes) << elo;
            EXPECT_LE(limit->spreadCentipawns, previous->spreadCentipawns) << elo;
            EXPECT_LE(limit->lines, previous->lines) << elo;
        }
        previous = limit;
    }
    EXPECT_FALSE(LimitForElo(StrongestElo));
    EXPECT_EQ(LimitForElo(100)->nodes, LimitForElo(WeakestElo)->nodes);
    // Skill Level: 0 the weakest, 20 full strength, a rating in between.
    EXPECT_EQ(EloOfSkill(0), WeakestElo);
    EXPECT_EQ(EloOfSkill(StrongestSkill), StrongestElo);
    EXPECT_LT(EloOfSkill(10), EloOfSkill(11));
}

// Over many choices a line's share follows its distance from the best: a
// line a spread below the best comes e^-1 times as often; none is chosen
// with no spread; a mate found is always played; a line that is mated only
// when every line is.
TEST(UciStrength, ChoiceFollowsTheScores) {
    std::mt19937 random(7);
    const std::vector<Candidate> lines = {{"e2e4", "", 40}, {"d2d4", "", 40}, {"g1f3", "", -60}, {"a2a4", "", -9995}};
    std::map<std::size_t, int> chosen;
    constexpr int Draws = 20000;
    for (int i = 0; i < Draws; ++i) ++chosen[ChooseCandidate(lines, 100, random)];
    // Weights 1, 1, e^-1 and 0.
    const double total = 2 + std::exp(-1.0);
    EXPECT_NEAR(chosen[0] / double(Draws), 1 / total, 0.02);
    EXPECT_NEAR(chosen[1] / double(Draws), 1 / total, 0.02);
    EXPECT_NEAR(chosen[2] / double(Draws), std::exp(-1.0) / total, 0.02);
    EXPECT_EQ(chosen[3], 0);

    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(ChooseCandidate(lines, 0, random), 0u);
        EXPECT_EQ(ChooseCandidate({{"d1h5", "", 9997}, {"e2e4", "", 30}}, 300, random), 0u);
    }
    const std::vector<Candidate> allMated = {{"e1e2", "", -9997}, {"e1f2", "", -9998}};
    std::map<std::size_t, int> desperate;
    for (int i = 0; i < 1000; ++i) ++desperate[ChooseCandidate(allMated, 100, random)];
    EXPECT_GT(desperate[0], 0);
}

using test::Milliseconds;
using test::Patience;
using test::UciSession;
using test::Words;

// Limited, a think reports several lines within a small node budget and
// plays the first move of one of the deepest lines it reported.
TEST_F(UciSession, LimitedStrengthPlaysOneOfItsLines) {
    engine.Send("setoption name UCI_LimitStrength value true");
    engine.Send("setoption name UCI_Elo value 1200");
    engine.Send("position fen r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 3 6");
    engine.Send("go wtime 60000 btime 60000");
    std::vector<std::string> best;
    const std::vector<std::string> info = InfoLinesUntilBestMove(best, Patience(10000));
    ASSERT_GE(best.size(), 2u) << engine.TranscriptText();
    std::map<std::string, std::string> firstMoves;  // multipv -> first move, of all lines reported
    bool found = false;
    for (const std::string& line : info) {
        const std::vector<std::string> words = Words(line);
        for (std::size_t i = 0; i + 1 < words.size(); ++i) {
            if (words[i] == "nodes") {
                EXPECT_LE(std::stoull(words[i + 1]), 20 * LimitForElo(1200)->nodes) << line;
            }
            if (words[i] == "multipv") firstMoves[words[i + 1]] = Words(line.substr(line.find(" pv ") + 4))[0];
        }
        if (Words(line.substr(line.find(" pv ") + 4))[0] == best[1]) found = true;
    }
    EXPECT_GE(firstMoves.size(), 2u) << engine.TranscriptText();
    EXPECT_TRUE(found) << engine.TranscriptText();
}

}  // namespace
}  // namespace vigil::uci
