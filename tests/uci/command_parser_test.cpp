/*
 * Splits the words of one `go` command, passes them to ParseGo and checks that each limit reaches
 * its own field with no error reported.
 */
#include "command_parser.h"

#include <gtest/gtest.h>

namespace vigil::uci {
namespace {

TEST(UciParserTest, GoReadsEveryLimit) {
    std::vector<std::string> errors;
    // The words start after `go` itself. The nine numbers all differ, so a value stored in the
    // wrong field shows up.
    GoLimits limits = ParseGo(SplitWords("wtime 1000 btime 2000 winc 10 binc 20 movestogo 5 depth 7 nodes 900 mate 3 movetime 50 ponder infinite"), errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(*limits.whiteTime, 1000);
    EXPECT_EQ(*limits.blackTime, 2000);
    EXPECT_EQ(*limits.whiteIncrement, 10);
    EXPECT_EQ(*limits.blackIncrement, 20);
    EXPECT_EQ(*limits.movesToGo, 5);
    EXPECT_EQ(*limits.depth, 7);
    EXPECT_EQ(*limits.nodes, 900);
    EXPECT_EQ(*limits.mate, 3);
    EXPECT_EQ(*limits.moveTime, 50);
    EXPECT_TRUE(limits.ponder);
    EXPECT_TRUE(limits.infinite);
}

}  // namespace
}  // namespace vigil::uci
