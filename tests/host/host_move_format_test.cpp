#include "host/host_move_format.h"

#include <gtest/gtest.h>

#include "game/keys.h"
#include "game/position.h"
#include "host/interface_state.h"
#include "support/engine_context.h"

namespace vigil {
namespace {

constexpr int HostMove(int from, int to) { return (to << 8) | from; }

TEST(HostMoveFormatTest, PromotionLetterShiftsTheToByteOfAPawnMove) {
    ResetEngineState();
    BuildKeyTables(cx);
    // White pawns on g7 and e2, a white knight on c7, a black pawn on b2.
    ASSERT_EQ(SetPosition(cx, "4k3/2N3P1/8/8/8/8/1p2P3/4K3 w - -"), 0);
    struct Case { int from, to, letter, toByte; };
    const Case cases[] = {
        {0x66, 0x76, 'N', 0xA6},  // g7-g8: 0x76 + 0x30
        {0x66, 0x76, 'B', 0x96},
        {0x66, 0x76, 'R', 0x86},
        {0x66, 0x76, 'Q', 0x76},
        {0x66, 0x76, 'q', 0x76},
        {0x66, 0x76, 'n', 0x76},
        {0x66, 0x76, 0, 0x76},
        {0x66, 0x76, 'N' | 0x100, 0xA6},  // only the low byte of the letter counts
        {0x62, 0x72, 'N', 0x72},  // a knight on the from-square
        {0x14, 0x34, 'N', 0x34},  // not to the first or last rank
        {0x11, 0x01, 'B', 0xE1},  // b2-b1: 0x01 - 0x20, wrapped
        {0x11, 0x01, 'R', 0xF1},
        {0x11, 0x01, 'N', 0xD1},
        {0x11, 0x01, 'Q', 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.from << '-' << c.to << ' ' << c.letter);
        Move expected = MakeMoveValue(c.from, c.toByte);
        EXPECT_EQ(ConvertHostMove(cx.board, HostMove(c.from, c.to), c.letter), expected);
        // The high 16 bits of the host's move are ignored.
        EXPECT_EQ(ConvertHostMove(cx.board, HostMove(c.from, c.to) | 0x7F3C0000, c.letter), expected);
    }
}

}  // namespace
}  // namespace vigil
