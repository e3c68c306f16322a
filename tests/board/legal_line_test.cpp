// The legal start of a line, as the lines reported to a host are cut.
#include "board/legal_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/board_check.h"
#include "support/board_helpers.h"
#include "support/test_context.h"

namespace vigil {
namespace {

using testing_support::M;
using testing_support::SetUpBoard;

// Turns moves parted by spaces into a list closed by NullMove. Empty text gives a list with just
// the NullMove, so data() still points at a valid entry.
std::vector<Move> Line(const std::string& text) {
    std::vector<Move> line;
    std::istringstream words(text);
    for (std::string word; words >> word;) line.push_back(M(word.c_str()));
    line.push_back(NullMove);
    return line;
}

TEST(LegalLineTest, CountsTheLegalMovesAtTheStartAndLeavesTheBoardAsItWas) {
    const char* const kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
    struct Case {
        const char* what;
        const char* position;
        const char* line;
        int legal;
    };
    // The expected number is the index of the first move that cannot be played. In the wrong side
    // row, e2a6 is legal and hands the move to black, so the white knight's e5g4 ends the count at
    // 1. In the castling row the rook on f2 attacks f1, which the king must cross, so the count is
    // 0.
    const Case cases[] = {
        // A line the search reported: 7. Nxf6+ and then 7... gxh1, which leaves the king in check.
        {"a capture that ignores a check", kiwipete, "e2a6 b4c3 d2c3 e6d5 e5g4 h3g2 g4f6 g2h1", 7},
        {"every move legal", kiwipete, "e2a6 b4c3 d2c3 e6d5 e5g4", 5},
        {"castling through an attacked square", "4k3/8/8/8/8/8/5r2/4K2R w K -", "e1g1", 0},
        {"castling", "4k3/8/8/8/8/8/8/4K2R w K -", "e1g1 e8d8 g1h2", 3},
        {"a pinned piece moves", "4k3/4r3/8/8/8/8/4N3/4K3 w - -", "e2c3", 0},
        {"a move of the wrong side", kiwipete, "e2a6 e5g4", 1},
        {"a move that is not there", kiwipete, "a1a8", 0},
        {"no move", kiwipete, "", 0},
    };
    for (const Case& c : cases) {
        SetUpBoard(c.position);
        const std::vector<Move> line = Line(c.line);
        BoardSnapshot before;
        CaptureBoardState(cx, before);
        // The root's key and the node count are kept apart from the snapshot and compared on their
        // own below. Counting a line must disturb neither.
        const SearchNode rootBefore = cx.board.RootNode;
        const uint32_t nodesBefore = cx.board.NodeCount;
        // The size passed includes the closing NullMove. The line of five legal moves is handed
        // over with length 6 and must still give 5.
        EXPECT_EQ(LegalLineLength(cx, cx.board.RootNode, line.data(), static_cast<int>(line.size())), c.legal) << c.what;
        testing_support::ExpectRestored(before);
        EXPECT_EQ(cx.board.RootNode.key, rootBefore.key) << c.what;
        EXPECT_EQ(cx.board.NodeCount, nodesBefore) << c.what;
    }
}

// The count stops at the length given, even inside a legal line.
TEST(LegalLineTest, NeverReadsBeyondTheLengthGiven) {
    SetUpBoard(nullptr);
    // Four legal moves and the NullMove make five entries, so the limits of 2 and 0 below are what
    // stops the count.
    const std::vector<Move> line = Line("e2e4 e7e5 g1f3 b8c6");
    EXPECT_EQ(LegalLineLength(cx, cx.board.RootNode, line.data(), 2), 2);
    EXPECT_EQ(LegalLineLength(cx, cx.board.RootNode, line.data(), 0), 0);
}

}  // namespace
}  // namespace vigil
