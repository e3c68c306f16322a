/*
 * Pins the exact text that scores, search reports and chosen moves become in UCI output. Whole
 * strings are compared, so spacing and field order count too.
 */
#include "output.h"

#include <gtest/gtest.h>

namespace vigil::uci {
namespace {

TEST(UciOutput, ScoresBecomeCentipawnsOrMates) {
    const struct {
        int score;
        const char* text;
    } cases[] = {
        {0, "cp 0"},         {52, "cp 100"},       {-26, "cp -50"},      {1, "cp 2"},
        {9899, "cp 19037"},  {-9899, "cp -19037"}, {9997, "mate 1"},     {9996, "mate 1"},
        {9995, "mate 2"},    {9999, "mate 1"},     {-9996, "mate -1"},   {-9994, "mate -2"},
        {-9998, "mate -1"},  {9900, "mate 49"},    {-9900, "mate -49"},
    };
    // Below 9900 in size a score is scaled by 100/52 and rounded: 1 gives 1.92, so cp 2. From 9900
    // on it counts moves to mate, (9999 - 9900) / 2 = 49, with 1 as the least.
    for (const auto& c : cases) EXPECT_EQ(ScoreText(c.score), c.text) << c.score;
}

TEST(UciOutput, InfoAndBestMoveLines) {
    LineReport report;
    report.depth = 9;
    report.score = 26;
    report.nodes = 123456;
    report.elapsedMs = 200;
    report.pv = {"e2e4", "e7e5"};
    EXPECT_EQ(InfoLine(report), "info depth 9 score cp 50 nodes 123456 nps 617280 tbhits 0 time 200 pv e2e4 e7e5");
    report.tbHits = 4321;
    report.lowerBound = true;
    report.multiPv = 2;
    // With no time elapsed nps must read 0; at 200 ms it was 123456 * 1000 / 200 = 617280.
    report.elapsedMs = 0;
    EXPECT_EQ(InfoLine(report), "info depth 9 score cp 50 lowerbound nodes 123456 nps 0 tbhits 4321 time 0 multipv 2 pv e2e4 e7e5");
    EXPECT_EQ(BestMoveLine("e2e4", "e7e5"), "bestmove e2e4 ponder e7e5");
    EXPECT_EQ(BestMoveLine("e7e8q", ""), "bestmove e7e8q");
    EXPECT_EQ(BestMoveLine("", "e7e5"), "bestmove 0000");
}

}  // namespace
}  // namespace vigil::uci
