#include "tablebases.h"

#include <gtest/gtest.h>

#include <filesystem>

#if VIGIL_HAS_GAVIOTA
#include <gtb-probe.h>
#endif

namespace vigil::uci {
namespace {

#if VIGIL_HAS_GAVIOTA

TEST(UciTablebases, DistancesInPliesBecomeTheEnginesMoveCounts) {
    const struct {
        bool whiteToMove;
        unsigned info, plies;
        int known, result;
    } cases[] = {
        // Wins: mate on the n-th own move, 2n - 1 plies; the engine scores the
        // position 9999 - 2n, its own score for a mate 2n - 1 plies away.
        {true, tb_DRAW, 0, 1, 0},     {true, tb_WMATE, 1, 1, 1},   {true, tb_WMATE, 7, 1, 4},
        {false, tb_BMATE, 3, 1, 2},
        // Losses: mated after plies / 2 own moves, counted with the one it cannot
        // make; the engine's -10000 + 2n is then -9998 + plies.
        {false, tb_WMATE, 6, 1, -4},  {true, tb_BMATE, 2, 1, -2},  {false, tb_WMATE, 0, 1, -1},
        {true, tb_UNKNOWN, 0, 0, 0},  {true, tb_FORBID, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int result = 12345;
        EXPECT_EQ(tablebases::ConvertProbe(c.whiteToMove, c.info, c.plies, &result), c.known) << c.info << " " << c.plies;
        if (c.known) {
            EXPECT_EQ(result, c.result) << c.info << " " << c.plies;
        }
    }
}

TEST(UciTablebases, ProbesTheInstalledThreePieceTables) {
    if (!std::filesystem::exists(tablebases::DefaultPath())) GTEST_SKIP() << "no tables at " << tablebases::DefaultPath();
    std::string message;
    ASSERT_EQ(tablebases::Load(tablebases::DefaultPath(), 4, message), 3) << message;
    uint8_t image[64] = {};
    image[4] = 6;    // white king e1
    image[0] = 4;    // white rook a1
    image[60] = 14;  // black king e8
    int result = 0;
    ASSERT_EQ(tablebases::Probe(image, 0, 0, &result), 1);
    EXPECT_GT(result, 0);
    EXPECT_LE(result, 16);  // king and rook mate within 16 moves
    ASSERT_EQ(tablebases::Probe(image, 1, 0, &result), 1);
    EXPECT_LT(result, 0);
    image[0] = 2;  // a knight instead: a draw
    ASSERT_EQ(tablebases::Probe(image, 0, 0, &result), 1);
    EXPECT_EQ(result, 0);
    image[1] = 2;  // four pieces: beyond these tables
    EXPECT_EQ(tablebases::Probe(image, 0, 0, &result), 0);
    tablebases::Unload();
    EXPECT_EQ(tablebases::Load("/nonexistent", 4, message), 0);
    EXPECT_NE(message.find("probing is off"), std::string::npos);
    EXPECT_EQ(tablebases::Probe(image, 0, 0, &result), 0);
}

#endif

}  // namespace
}  // namespace vigil::uci
