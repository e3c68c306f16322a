#include "game/keys.h"
#include "board/random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/board.h"
#include "search/search_state.h"
#include "support/test_context.h"

namespace vigil {
namespace {

TEST(KeysTest, GeneratorFromZeroGivesTheKnownFirstDraws) {
    RandomGenerator random;
    SeedRandom(random, 0);
    std::vector<int> draws;
    for (int i = 0; i < 6; ++i) draws.push_back(NextRandom(random));
    EXPECT_EQ(draws, (std::vector<int>{0, 346, 130, 10982, 1090, 11656}));
}

TEST(KeysTest, BlackKingKeysComeFirstAndEveryNewGameRepeatsThem) {
    BuildKeyTables(cx);
    EXPECT_EQ(cx.board.BlackKingKind()->keyTable[SqA1].key, 346u);
    EXPECT_EQ(cx.board.BlackKingKind()->keyTable[SqA1].check, 130u);
    EXPECT_EQ(cx.board.BlackKingKind()->keyTable[SqB1].key, 719717442u);
    EXPECT_EQ(cx.board.BlackKingKind()->keyTable[SqB1].check, 11656u);

    const KeyTableSet& keys = cx.engine->KeyTables;
    std::vector<KeyEntry> first(&keys.blocks[0][0], &keys.blocks[0][0] + 7 * 128);
    SeedRandom(cx.engine->Random, 12345);
    NextRandom(cx.engine->Random);
    BuildKeyTables(cx);
    EXPECT_EQ(std::memcmp(first.data(), keys.blocks, sizeof keys.blocks), 0);
}

TEST(KeysTest, KeysLeaveTheSideBitFreeAndWhiteKindsShareBlackBlocks) {
    BuildKeyTables(cx);
    for (int code = 0; code < 13; ++code) {
        const PieceKind& kind = cx.board.KindByCode[code];
        for (int s = 0; s <= 0x77; ++s) {
            if (!IsOnBoard(s)) continue;
            EXPECT_EQ(kind.keyTable[s].key & 0x80008000u, 0u) << code << ' ' << s;
            EXPECT_EQ(kind.keyTable[s].check & 0x8000u, 0u) << code << ' ' << s;
        }
    }
    // Black kinds and the empty kind own the blocks in chain order; the white
    // kinds use the off-board half: white pawn in the black king's block,
    // white knight in the black queen's, ..., white king in the black pawn's.
    KeyTableSet& keys = cx.engine->KeyTables;
    for (int code = 0; code <= 6; ++code) EXPECT_EQ(cx.board.KindByCode[code].keyTable, keys.blocks[code]) << code;
    for (int j = 0; j < 6; ++j) EXPECT_EQ(cx.board.KindByCode[7 + j].keyTable, keys.blocks[j] + 8) << j;
    // So the white pawn's entry for s is the black king's entry for s + 8.
    EXPECT_EQ(&cx.board.WhitePawnKind()->keyTable[SqE5], &cx.board.BlackKingKind()->keyTable[SqE5 + 8]);
    EXPECT_NE(cx.board.WhitePawnKind()->keyTable[SqE5].key, 0u);
}

TEST(KeysTest, NewGameZeroesTheEmptyKindsSquareTable) {
    cx.board.EmptySquareTable[5] = 9;
    BuildKeyTables(cx);
    for (int16_t value : cx.board.EmptySquareTable) EXPECT_EQ(value, 0);
}

}  // namespace
}  // namespace vigil
