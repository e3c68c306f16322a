// A search context copied into another: the copy is a board model of its
// own (consistent, with no pointer left into the source), generates the same
// trees, holds the same evaluation tables, and stays so when the source
// moves on to another position.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_positions.h"
#include "board/board_check.h"
#include "board/perft.h"
#include "eval/evaluate.h"
#include "eval/table_dump.h"
#include "game/keys.h"
#include "game/position.h"
#include "search/search_state.h"
#include "support/test_context.h"

namespace vigil {
namespace {

// The bench positions and the perft positions with castling, en passant and
// promotions in their trees.
std::vector<std::string> CopyPositions() {
    std::vector<std::string> texts(bench::Positions, bench::Positions + bench::PositionCount);
    const auto path = std::filesystem::path(__FILE__).parent_path() / ".." / "board" / "perft_positions.txt";
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        std::string name, text;
        std::getline(fields, name, '|');
        std::getline(fields, text, '|');
        texts.push_back(text.substr(text.find_first_not_of(' ')));
    }
    EXPECT_GT(texts.size(), static_cast<std::size_t>(bench::PositionCount));
    return texts;
}

// The arrays of plain numbers in a context: random keys and tables of
// scores, squares and flags. With 32-bit pointers a word of them can look
// like an address inside the source; no pointer lives there.
struct ByteRange {
    const void* begin;
    std::size_t size;
    bool Holds(const unsigned char* p) const {
        const auto* first = static_cast<const unsigned char*>(begin);
        return p >= first && p < first + size;
    }
};

std::vector<ByteRange> NumberArrays(const SearchContext& context) {
    const BoardState& board = context.board;
    std::vector<ByteRange> ranges = {
        {board.SquareTableBlocks, sizeof board.SquareTableBlocks},
        {board.EmptySquareTable, sizeof board.EmptySquareTable},
        {board.RootNode.pending, sizeof board.RootNode.pending},
        {context.eval.ControlValue, sizeof context.eval.ControlValue},
        {context.eval.BoardFlags, sizeof context.eval.BoardFlags},
    };
    for (const SideInfo* side : {&board.WhiteSide, &board.BlackSide}) {
        ranges.push_back({side->squareMoves, sizeof side->squareMoves});
        ranges.push_back({side->pawnTables, sizeof side->pawnTables});
        ranges.push_back({side->squareFlags, sizeof side->squareFlags});
    }
    return ranges;
}

// The first pointer-sized word of `copy`, outside its arrays of plain
// numbers, that holds an address inside `source`, as its offset; -1 when
// none does.
long FirstPointerInto(const SearchContext& copy, const SearchContext& source) {
    const auto begin = reinterpret_cast<uintptr_t>(&source);
    const auto end = begin + sizeof source;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&copy);
    const std::vector<ByteRange> numbers = NumberArrays(copy);
    for (std::size_t offset = 0; offset + sizeof(uintptr_t) <= sizeof copy; offset += alignof(void*)) {
        bool inNumbers = false;
        for (const ByteRange& range : numbers) inNumbers = inNumbers || range.Holds(bytes + offset);
        if (inNumbers) continue;
        uintptr_t word;
        std::memcpy(&word, bytes + offset, sizeof word);
        if (word >= begin && word < end) return static_cast<long>(offset);
    }
    return -1;
}

uint64_t PerftOf(SearchContext& context, int depth) {
    const PerftResult result = RunPerft(context, context.board.RootNode, depth, false);
    EXPECT_EQ(BoardIsOk(context), "");
    return result.nodes;
}

class ContextCopyTest : public ::testing::Test {
protected:
    void SetUp() override { BuildKeyTables(cx); }

    // The test's context on `text`, evaluated in full.
    static void SetUpSource(const std::string& text) {
        ASSERT_EQ(SetPosition(cx, text.c_str()), 0) << text;
        Evaluate(cx, cx.board.RootNode);
    }
};

TEST_F(ContextCopyTest, CopyIsABoardOfItsOwnWithTheSameTreesAndTables) {
    const auto copy = std::make_unique<SearchContext>();
    for (const std::string& text : CopyPositions()) {
        SCOPED_TRACE(text);
        SetUpSource(text);
        const uint64_t sourcePerft = PerftOf(cx, 3);
        const std::string sourceTables = EvaluationTablesText(cx);

        CopySearchContext(*copy, cx);
        // A pointer left behind would lead the copy's walks into the source.
        ASSERT_EQ(FirstPointerInto(*copy, cx), -1);
        EXPECT_EQ(BoardIsOk(*copy), "");
        EXPECT_EQ(copy->engine, cx.engine);
        // The key tables are the engine's: the copy reads the same ones.
        for (int code = 0; code < 13; ++code)
            EXPECT_EQ(copy->board.KindByCode[code].keyTable, cx.board.KindByCode[code].keyTable) << code;
        EXPECT_EQ(copy->board.BlackKingKind()->keyTable, cx.engine->KeyTables.blocks[0]);
        EXPECT_EQ(EvaluationTablesText(*copy), sourceTables);
        EXPECT_EQ(PerftOf(*copy, 3), sourcePerft);

        // The source moves on; the copy keeps its position, and evaluates it
        // again to the same tables.
        SetUpSource("4k3/8/8/8/8/8/8/4K2R w K -");
        EXPECT_EQ(BoardIsOk(*copy), "");
        EXPECT_EQ(PerftOf(*copy, 3), sourcePerft);
        Evaluate(*copy, copy->board.RootNode);
        EXPECT_EQ(EvaluationTablesText(*copy), sourceTables);
    }
}

// A copy made from a copy, and a copy back over the source, are copies too:
// the pointers follow whichever record they were taken from.
TEST_F(ContextCopyTest, CopiesChainAndCopyBack) {
    const std::string text = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
    SetUpSource(text);
    const uint64_t perft = PerftOf(cx, 3);
    const std::string tables = EvaluationTablesText(cx);
    const auto first = std::make_unique<SearchContext>();
    const auto second = std::make_unique<SearchContext>();
    CopySearchContext(*first, cx);
    CopySearchContext(*second, *first);
    ASSERT_EQ(FirstPointerInto(*second, *first), -1);
    ASSERT_EQ(FirstPointerInto(*second, cx), -1);

    SetUpSource("8/8/8/4k3/8/8/8/R3K3 w Q -");
    CopySearchContext(cx, *second);
    ASSERT_EQ(FirstPointerInto(cx, *second), -1);
    EXPECT_EQ(BoardIsOk(cx), "");
    EXPECT_EQ(EvaluationTablesText(cx), tables);
    EXPECT_EQ(PerftOf(cx, 3), perft);
}

}  // namespace
}  // namespace vigil
