// Perft against the published counts of the standard test positions, plain
// and in the checked mode that verifies the board after every make/unmake.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/perft.h"
#include "eval/evaluate.h"
#include "support/board_helpers.h"
#include "support/test_context.h"

namespace vigil {
namespace {

using testing_support::SetUpBoard;

// The tests index `counts` directly: `counts[0]` is the number of root moves, `counts[1]` serves
// the depth 2 tests, and builds without NDEBUG read `counts[3]`. A position therefore needs at
// least four counts.
struct PerftPosition {
    std::string name;
    std::string text;
    std::vector<uint64_t> counts;  // counts[d - 1] for depth d
};

// Strips spaces only, not tabs. A string of nothing but spaces has no first non-space, so it takes
// the npos branch and becomes empty instead of passing npos to `substr`.
std::string Trim(const std::string& s) {
    size_t first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

// Reads one position per line as name | text | counts, skipping empty lines and those starting
// with '#'. The path comes from `__FILE__`, so the data file must still lie beside this source
// when the test runs.
std::vector<PerftPosition> LoadPositions() {
    std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "perft_positions.txt";
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    std::vector<PerftPosition> positions;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        std::string name, text, counts;
        std::getline(fields, name, '|');
        std::getline(fields, text, '|');
        std::getline(fields, counts);
        PerftPosition position{Trim(name), Trim(text), {}};
        std::stringstream numbers(counts);
        // Extraction stops at the first thing that is not a number, so the list may have any
        // length, but a stray word silently drops the counts after it.
        for (uint64_t n; numbers >> n;) position.counts.push_back(n);
        positions.push_back(position);
    }
    // Without this check an unreadable or shortened file would leave the callers' loops with
    // little or nothing to test. Adding a position to the file means raising this number.
    EXPECT_EQ(positions.size(), 7u);
    return positions;
}

#ifdef NDEBUG
constexpr bool Optimised = true;
#else
constexpr bool Optimised = false;
#endif

// Depths run by default: the sanitizer build runs much slower.
int PlainDepth(const PerftPosition& position) {
    // `counts[3]` is the depth 4 count: below a million nodes the slow build goes to depth 4,
    // otherwise it stops at 3.
    if (!Optimised) return position.counts[3] < 1000000 ? 4 : 3;
    return position.name == "start" ? 5 : 4;
}
int CheckedDepth(const PerftPosition&) { return 3; }

// Runs depths 1 up to `maxDepth` or the last listed count, whichever is smaller, setting the board
// up afresh for each depth.
void ExpectCounts(const PerftPosition& position, int maxDepth, bool checked) {
    for (int depth = 1; depth <= maxDepth && depth <= static_cast<int>(position.counts.size()); ++depth) {
        SCOPED_TRACE(position.name + " depth " + std::to_string(depth) + (checked ? " checked" : ""));
        SetUpBoard(position.text.c_str());
        PerftResult result = RunPerft(cx, cx.board.RootNode, depth, checked);
        EXPECT_EQ(result.failure, "");
        EXPECT_EQ(result.nodes, position.counts[depth - 1]);
        // The per-move node counts must add up to the total, which catches a wrong split even when
        // the total itself is right.
        uint64_t sum = 0;
        for (int i = 0; i < result.rootMoveCount; ++i) sum += result.rootMoves[i].nodes;
        EXPECT_EQ(sum, result.nodes);
        // The number of root moves does not depend on the depth, so it is compared with the depth
        // 1 count every time.
        EXPECT_EQ(static_cast<uint64_t>(result.rootMoveCount), position.counts[0]);
        EXPECT_EQ(BoardIsOk(cx), "");
    }
}

TEST(PerftTest, StandardPositionsMatchPublishedCounts) {
    for (const PerftPosition& position : LoadPositions()) ExpectCounts(position, PlainDepth(position), false);
}

TEST(PerftTest, CheckedModeFindsEveryMoveRestoredAndEveryKeyExact) {
    for (const PerftPosition& position : LoadPositions()) ExpectCounts(position, CheckedDepth(position), true);
}

TEST(PerftTest, CheckedModeAlsoHoldsWithNonZeroTables) {
    // Square tables, pawn tables and file terms all in play: rook rescoring,
    // pawn file changes and the pawn-ending step must all come back exactly.
    for (const PerftPosition& position : LoadPositions()) {
        SCOPED_TRACE(position.name);
        SetUpBoard(position.text.c_str());
        RandomGenerator random;
        // The fixed seed makes a failure repeatable and gives each position the same random
        // sequence.
        SeedRandom(random, 12345);
        for (auto& block : cx.board.SquareTableBlocks)
            for (int16_t& entry : block) entry = static_cast<int16_t>(NextRandom(random) % 61 - 30);
        // A remainder of 0 gives -10 and one of 20 gives 10, so the entries take both signs.
        for (SideInfo* side : {&cx.board.WhiteSide, &cx.board.BlackSide})
            for (int16_t& entry : side->pawnTables) entry = static_cast<int16_t>(NextRandom(random) % 21 - 10);
        cx.board.OpenFileBonus = 10;
        cx.board.HalfOpenFileBonus = 6;
        for (int side = 0; side < 2; ++side)
            for (int file = 0; file < 8; ++file) {
                cx.board.IsolatedPawnPenalty[side][file] = 3;
                cx.board.IsolatedGroupPenalty[side][file] = 22;
            }
        PerftResult result = RunPerft(cx, cx.board.RootNode, 2, true);
        EXPECT_EQ(result.failure, "");
        // Table values may change scores but not which moves exist, so the depth 2 count must
        // still match.
        EXPECT_EQ(result.nodes, position.counts[1]);
    }
}

TEST(PerftTest, CheckedModeHoldsWithTheTablesOfAFullEvaluation) {
    for (const PerftPosition& position : LoadPositions()) {
        SCOPED_TRACE(position.name);
        SetUpBoard(position.text.c_str());
        // The evaluation runs first so that the checked make/unmake works on the tables it leaves
        // behind, not on random ones.
        Evaluate(cx, cx.board.RootNode);
        PerftResult result = RunPerft(cx, cx.board.RootNode, 2, true);
        EXPECT_EQ(result.failure, "");
        EXPECT_EQ(result.nodes, position.counts[1]);
    }
}

TEST(PerftTest, ReachesTheLastPiecesAndPromotionsOfAPawnEnding) {
    // Captures of the last piece and promotions into a pure pawn ending cross
    // the pawn-value boundary both ways.
    SetUpBoard("4k3/1P6/8/8/8/8/6p1/4K2R w K -");
    // No count is compared here; only the checked mode's failure text matters. Black's g2 pawn can
    // take the h1 rook, White's last piece, and promote in the same move.
    PerftResult result = RunPerft(cx, cx.board.RootNode, 4, true);
    EXPECT_EQ(result.failure, "");
}

// Depth 5 and 6 runs: VIGIL_LONG_TESTS=1 ./build/tests/board_tests --gtest_filter='*Long*'
TEST(PerftLongTest, AllPublishedDepths) {
    // Only the variable's presence is tested, so even a value of 0 starts the long run. The skip
    // returns from the test before any position is loaded.
    if (std::getenv("VIGIL_LONG_TESTS") == nullptr) GTEST_SKIP() << "set VIGIL_LONG_TESTS=1 to run";
    for (const PerftPosition& position : LoadPositions())
        ExpectCounts(position, static_cast<int>(position.counts.size()), false);
}

}  // namespace
}  // namespace vigil
