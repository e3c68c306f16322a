// vigil-tool search and bench, run as a user would.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/tool_runner.h"

namespace {

using vigil::testing_support::Lines;
using vigil::testing_support::RunTool;
using vigil::testing_support::ToolRun;

// Groups 1 to 5 are depth, lines, score, nodes and the first move. The time is matched but not
// captured, since it differs from run to run. At least one move must follow pv.
const std::regex InfoLine(
    R"(info depth (\d+) lines (\d+) score (-?\d+) time \d+ nodes (\d+) pv ([a-h][1-8][a-h][1-8][qrbn]?)( [a-h][1-8][a-h][1-8][qrbn]?)*)");

// The captured fields of one info line, converted to numbers where they are numbers.
struct Info {
    int depth, lines, score;
    long nodes;
    std::string firstMove;
};

// Every line but the last must be an info line; the last names the move.
std::vector<Info> ParseSearchOutput(const ToolRun& run, std::string& bestmove) {
    std::vector<Info> infos;
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_FALSE(lines.empty());
    // EXPECT_FALSE does not leave the function, so this return keeps lines.back() from being
    // called on an empty list.
    if (lines.empty()) return infos;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(lines[i], match, InfoLine)) << lines[i];
        // A line that did not match has already been reported as a failure; its groups are empty
        // and std::stoi would throw on them.
        if (match.empty()) continue;
        infos.push_back({std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stol(match[4]),
                         match[5]});
    }
    EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << lines.back();
    // Skips the nine characters of "bestmove ", so "bestmove e2e4" gives "e2e4".
    bestmove = lines.back().substr(9);
    return infos;
}

TEST(SearchCommandTest, PrintsEveryLineThenTheMoveOfTheLastOne) {
    ToolRun run = RunTool("search --depth 8");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string bestmove;
    const std::vector<Info> infos = ParseSearchOutput(run, bestmove);
    // Has to be an ASSERT, because the calls to infos.back() below need at least one element.
    ASSERT_FALSE(infos.empty());
    for (const Info& info : infos) EXPECT_EQ(info.depth, 8);
    // The think's final report: one line done.
    EXPECT_EQ(infos.back().lines, 1);
    // The move played must be the one that opens the last line printed.
    EXPECT_EQ(bestmove, infos.back().firstMove);
    // The node count is a running total over the search, so it may stay equal from one line to the
    // next but never fall.
    for (size_t i = 1; i < infos.size(); ++i) EXPECT_GE(infos[i].nodes, infos[i - 1].nodes);
}

TEST(SearchCommandTest, FindsTheMateWithItsScoreAndWritesPromotions) {
    ToolRun run = RunTool("search --depth 4 '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string bestmove;
    std::vector<Info> infos = ParseSearchOutput(run, bestmove);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back().score, 9997);
    // The black king on g8 is shut in by its own pawns on f7, g7 and h7, so the rook mates on d8
    // at once.
    EXPECT_EQ(bestmove, "d1d8");

    // A queen promotion is written with its letter, in the line and as the move.
    run = RunTool("search --depth 4 '8/1P6/8/8/8/8/k7/4K3 w - -'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    infos = ParseSearchOutput(run, bestmove);
    EXPECT_EQ(bestmove, "b7b8q");
    EXPECT_EQ(infos.back().firstMove, "b7b8q");
}

TEST(SearchCommandTest, ReportsNoMoveWhenThereIsNone) {
    // The king on h8 is not attacked, but the queen covers g8, g7 and h7.
    const ToolRun run = RunTool("search --depth 4 '7k/5Q2/6K1/8/8/8/8/8 b - -'");  // stalemate
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The whole output is compared, so no info line may be printed, and having no move is not an
    // error: the exit code stays 0.
    EXPECT_EQ(run.out, "bestmove none\n");
}

TEST(SearchCommandTest, ReportsEachOfSeveralLinesWithADifferentMove) {
    const ToolRun run = RunTool("search --depth 6 --lines 3");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string bestmove;
    const std::vector<Info> infos = ParseSearchOutput(run, bestmove);
    // Makes sure that infos.end() - 3 below stays within the vector.
    ASSERT_GE(infos.size(), 3u);
    // Earlier reports may come from unfinished work, so the last three are the ones compared.
    const std::vector<Info> last(infos.end() - 3, infos.end());
    std::set<std::string> moves;
    for (int i = 0; i < 3; ++i) {
        // The final three reports must be numbered 0, 1 and 2 in that order.
        EXPECT_EQ(last[i].lines, i);
        moves.insert(last[i].firstMove);
    }
    // A set drops duplicates, so a size of 3 means that the three first moves differ.
    EXPECT_EQ(moves.size(), 3u);
    EXPECT_EQ(bestmove, last[2].firstMove);  // the move of the last reported line
}

TEST(SearchCommandTest, AMoveTimeThinkIsStoppedByTheHostsTimer) {
    // No depth is given, so the time is the limit set here. The duration itself is not checked. A
    // think that ignored the timer could keep the test waiting, because RunProcess has no time
    // limit of its own.
    const ToolRun run = RunTool("search --movetime 300 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string bestmove;
    const std::vector<Info> infos = ParseSearchOutput(run, bestmove);
    // At least one line must have been reported before the stop, or there would be no move to
    // compare.
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(bestmove, infos.back().firstMove);
}

TEST(BenchCommandTest, PrintsEveryPositionAndTheSameSignatureEveryRun) {
    const ToolRun first = RunTool("bench 4");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::vector<std::string> lines = Lines(first.out);
    ASSERT_GE(lines.size(), 4u);
    // The last four lines are the blank one, the node total, the time and the speed. With 29 lines
    // there are 25 positions, the blank line has index 25 and the total index 26. The ASSERT
    // before this keeps the unsigned subtraction from wrapping.
    const size_t positions = lines.size() - 4;
    EXPECT_GE(positions, 25u);
    // Captures the position's number, the count of positions, its nodes and the move; some further
    // text must follow the move.
    const std::regex positionLine(R"(\s*(\d+)/(\d+) nodes\s+(\d+) bestmove ([a-h][1-8][a-h][1-8][qrbn]?)\s+\S.*)");
    long sum = 0;
    for (size_t i = 0; i < positions; ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i], match, positionLine)) << lines[i];
        // The tool numbers positions from 1, the loop from 0.
        EXPECT_EQ(std::stoul(match[1]), i + 1);
        EXPECT_EQ(std::stoul(match[2]), positions);
        sum += std::stol(match[3]);
    }
    EXPECT_EQ(lines[positions], "");
    // The total must be the sum of the nodes printed for the single positions.
    EXPECT_EQ(lines[positions + 1], "Nodes searched: " + std::to_string(sum));
    EXPECT_TRUE(std::regex_match(lines[positions + 2], std::regex(R"(Time \(ms\): \d+)"))) << lines[positions + 2];
    EXPECT_TRUE(std::regex_match(lines[positions + 3], std::regex(R"(Nodes/second: \d+)"))) << lines[positions + 3];

    // Everything but the time is the same on a second run.
    const ToolRun second = RunTool("bench 4");
    const std::vector<std::string> again = Lines(second.out);
    ASSERT_EQ(again.size(), lines.size());
    // Stops after the node total at positions + 1, because the two lines behind it depend on the
    // clock. Moves and node counts must repeat exactly, which calls for a deterministic search.
    for (size_t i = 0; i <= positions + 1; ++i) EXPECT_EQ(again[i], lines[i]);
}

TEST(SearchToolInputTest, BadInputGetsOneLineOnStderrAndExitCodeTwo) {
    // Covers options without a value, values outside their limits such as depth 0 and 61, an
    // option given twice, depth together with move time, an unknown option, and broken or surplus
    // positions.
    const char* const arguments[] = {
        "search --depth",
        "search --depth 0",
        "search --depth 61",
        "search --depth x",
        "search --depth 5 --depth 6",
        "search --movetime",
        "search --movetime 0",
        "search --movetime -5",
        "search --depth 5 --movetime 100",
        "search --lines 0",
        "search --lines 100",
        "search --lines",
        "search --ponder",
        "search 'not a position'",
        "search '4k3/8/8/8/8/8/8/4K3 w' '4k3/8/8/8/8/8/8/4K3 b'",
        "search '4k3/8/8/8/8/8/8/4R1K1 w - -'",  // white to move with the black king attacked
        "bench x",
        "bench 0",
        "bench 61",
        "bench 3 4",
    };
    for (const char* argument : arguments) {
        // Adds the argument to each failure message, since the checks below are shared by the
        // whole table.
        SCOPED_TRACE(argument);
        const ToolRun run = RunTool(argument);
        EXPECT_EQ(run.exitCode, 2);
        // A refused command must not have started to print a search or bench result.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_EQ(run.err.rfind("vigil-tool: ", 0), 0u) << run.err;
    }
}

}  // namespace
