// vigil-tool perft, moves and captures, run as a user would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tool_runner.h"

namespace {

using vigil::testing_support::Lines;
using vigil::testing_support::RunTool;
using vigil::testing_support::ToolRun;

// The single quotes are part of the string: SplitWords removes them and passes the position on as
// one argument.
const char* const Kiwipete = "'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -'";

TEST(PerftCommandTest, PrintsOneLinePerRootMoveThenTheTotal) {
    ToolRun run = RunTool("perft 2");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines = Lines(run.out);
    // Twenty root moves, a blank line and the total make 22 lines.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0], "a2a4: 20");
    EXPECT_EQ(lines[19], "g1h3: 20");
    EXPECT_EQ(lines[20], "");
    // Each of the 20 moves has 20 replies, so the total is 20 * 20 = 400.
    EXPECT_EQ(lines[21], "Nodes searched: 400");
    // Depth 0 lists no root moves and counts the position itself as one node, which leaves the
    // blank line and a total of 1.
    EXPECT_EQ(RunTool("perft 0").out, "\nNodes searched: 1\n");
}

TEST(PerftCommandTest, WritesCastlingAndPromotionsInLongAlgebraic) {
    ToolRun run = RunTool(std::string("perft 3 ") + Kiwipete);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The line breaks on both sides pin the whole line, so a longer count that merely begins with
    // 2059 would not match. Castling is written as the king's own move.
    EXPECT_NE(run.out.find("\ne1g1: 2059\n"), std::string::npos);
    EXPECT_NE(run.out.find("\ne1c1: 1887\n"), std::string::npos);
    EXPECT_NE(run.out.find("\nNodes searched: 97862\n"), std::string::npos);
    // The b8 square is empty, so the pawn has one way forward and must show up once for each of
    // the four promotion pieces.
    run = RunTool("perft 1 '4k3/1P6/8/8/8/8/8/4K3 w - -'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* line : {"b7b8q: 1", "b7b8n: 1", "b7b8b: 1", "b7b8r: 1"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
}

TEST(PerftCommandTest, AcceptsAGuiStylePositionAndTheCheckedMode) {
    // The quoted text ends in the two move counters that GUIs write, and the checked mode must
    // count the same 400 nodes as the plain one.
    ToolRun run = RunTool("perft --checked 2 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\nNodes searched: 400\n"), std::string::npos);
    // Black to move, not in check, is fine.
    EXPECT_EQ(RunTool("perft 1 '4k3/8/8/8/8/8/8/4K2R b - -'").out, "e8f7: 1\ne8d7: 1\ne8e7: 1\ne8d8: 1\ne8f8: 1\n\nNodes searched: 5\n");
}

TEST(MovesCommandTest, ListsTheGeneratorOrderOnOneLine) {
    ToolRun run = RunTool("moves");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The exact order is compared, so a change in the order of move generation fails here even
    // when the set of moves is the same.
    EXPECT_EQ(run.out,
              "a2a4 a2a3 b2b4 b2b3 c2c4 c2c3 d2d4 d2d3 e2e4 e2e3 f2f4 f2f3 g2g4 g2g3 h2h4 h2h3 "
              "b1a3 b1c3 g1f3 g1h3\n");
    run = RunTool(std::string("captures ") + Kiwipete);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "d5e6 g2h3 e5d7 e5f7 e5g6 e2a6 f3f6 f3h3\n");
    // Pseudo-legal moves are listed too: the pinned knight moves.
    run = RunTool("moves '4k3/4r3/8/8/8/8/4N3/4K3 w - -'");
    // The knight on e2 stands between its king on e1 and the rook on e7, so this move would expose
    // the king.
    EXPECT_NE(run.out.find("e2c3"), std::string::npos);
    // The starting position has no captures, and the empty list is still ended by a line break.
    EXPECT_EQ(RunTool("captures").out, "\n");
}

TEST(ToolInputTest, BadInputGetsOneLineOnStderrAndExitCodeTwo) {
    // Covers missing, malformed, negative and too large depths, broken positions and surplus
    // arguments. The twenty nines do not fit in 64 bits, so the number parser has to notice
    // overflow too.
    const char* const arguments[] = {
        "perft",
        "perft x",
        "perft -1",
        "perft 2x",
        "perft 21",
        "perft 99999999999999999999",
        "perft --checked",
        "perft 2 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -'",
        "perft 2 'not a position'",
        "perft 2 '4k3/8/8/8/8/8/8/4K3 w' extra",
        "perft 1 '4k3/8/8/8/8/8/8/4R1K1 w - -'",  // white to move with the black king attacked
        "moves 'x'",
        "moves '4k3/8/8/8/8/8/8/4K3 w' more",
        "captures '8/8/8/8/8/8/8/8 w'",
    };
    for (const char* argument : arguments) {
        SCOPED_TRACE(argument);
        ToolRun run = RunTool(argument);
        // RunProcess gives -1 for a program that did not start or crashed, so neither can pass for
        // a refusal.
        EXPECT_EQ(run.exitCode, 2);
        // Nothing may reach stdout, so the input has to be checked before the first result is
        // printed.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        // rfind with start 0 can match at the very beginning alone, which makes this a test for
        // the prefix.
        EXPECT_EQ(run.err.rfind("vigil-tool: ", 0), 0u) << run.err;
    }
}

}  // namespace
