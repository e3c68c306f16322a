#include "table_fixture.h"

#include "board/board.h"
#include "eval/eval_state.h"
#include "support/test_context.h"

namespace vigil::tabletest {
namespace {

class SquareControlTest : public TableTest {};

int WhiteControl(const char* square) { return cx.eval.ControlValue[Sq(square)]; }
int BlackControl(const char* square) { return cx.eval.ControlValue[Sq(square) + 8]; }

// A middlegame with queens: both sides castled short, g2 missing.
constexpr const char* CastledNoG2 = "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1P1P/R1BQ1RK1 w - -";
// The same with the g-pawn at home.
constexpr const char* CastledWithG2 = "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQ1RK1 w - -";
// h2 empty and defended by the king alone; with a rook on h1; with a pawn on h3.
constexpr const char* H2KingOnly = "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2N5/PPPPNPP1/R1BQ1RK1 w - -";
constexpr const char* H2Rook = "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2N5/PPPPNPP1/R1BQ2KR w - -";
constexpr const char* H2KingOnlyPawnH3 = "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2N4P/PPPPNPP1/R1BQ1RK1 w - -";

TEST_F(SquareControlTest, ControlValues) {
    struct Case {
        const char* position;
        const char* square;
        int white, black;
    };
    const Case cases[] = {
        // Quiet squares: 3 each, 5 on a centre square in the middlegame.
        {nullptr, "c5", 3, 3},
        {nullptr, "d4", 5, 5},
        // An own pawn is worth 0 where it can still advance or is attacked,
        // -2 when blocked and not attacked.
        {"4k3/8/8/8/4P3/8/8/R3K3 w - -", "e4", 0, 3},
        {"4k3/8/8/4n3/4P3/8/8/R3K3 w - -", "e4", -2, 3},
        {"4k3/8/8/3pn3/4P3/8/8/R3K3 w - -", "e4", 0, 3},
        // A square a pawn attacks is worth 1 to the enemy; an occupied one 2 less.
        {"4k3/8/8/8/4P3/8/8/R3K3 w - -", "d5", 3, 1},
        {"4k3/8/8/4n3/4P3/8/8/R3K3 w - -", "e5", 3, 1},
        // An uncastled king on its start square raises it for the enemy even
        // when its home is not settled (5 in the endgame).
        {"4k3/8/8/8/4P3/8/8/R3K3 w - -", "e1", 1, 8},
        {"4k3/8/8/8/4P3/8/8/R3K3 w - -", "e8", 8, 1},
        // The castled king's square: 3 + 34, 5 less with an own piece in front.
        {CastledNoG2, "g1", 1, 37},
        {CastledWithG2, "g1", 1, 32},
        // Around the king: 14 with only the king defending, 8 with a rook
        // (found before the king in the list), 5 less with a piece above.
        {H2KingOnly, "h2", 3, 17},
        {H2Rook, "h2", 3, 11},
        {H2KingOnlyPawnH3, "h2", 3, 12},
    };
    for (const Case& c : cases) {
        Evaluate(c.position);
        EXPECT_EQ(WhiteControl(c.square), c.white) << (c.position ? c.position : "start") << " " << c.square;
        EXPECT_EQ(BlackControl(c.square), c.black) << (c.position ? c.position : "start") << " " << c.square;
    }
}

TEST_F(SquareControlTest, PawnAndProtectedMinorFlags) {
    struct Case {
        const char* position;
        const char* square;
        uint16_t boardFlags;
        bool whiteProtected, blackProtected;  // squareFlags bit 0x10
    };
    const Case cases[] = {
        // A knight on a square its pawn protects and no enemy pawn attacks.
        {"4k3/8/8/3N4/2P5/8/8/R3K3 w - -", "d5", 0x81, true, false},
        {"4k3/8/8/3N4/2P5/8/8/R3K3 w - -", "b5", 0x01, true, false},
        {"4k3/8/8/3N4/2P5/8/8/R3K3 w - -", "c4", 0x20, false, false},
        // Challenged by a black pawn: neither side's protection holds.
        {"4k3/8/4p3/3N4/2P5/8/8/R3K3 w - -", "d5", 0x03, false, false},
        {"4k3/8/4p3/3N4/2P5/8/8/R3K3 w - -", "f5", 0x02, false, true},
        // The black mirror image.
        {"4k3/8/3p4/4n3/8/8/8/R3K3 w - -", "e5", 0x102, false, true},
        // Centre bit only in the middlegame.
        {nullptr, "e4", 0x04, false, false},
        {nullptr, "e3", 0x01, true, false},
        {"4k3/8/8/8/8/8/8/R3K3 w - -", "e4", 0x00, false, false},
    };
    for (const Case& c : cases) {
        Evaluate(c.position);
        const Square s = Sq(c.square);
        const char* name = c.position ? c.position : "start";
        EXPECT_EQ(cx.eval.BoardFlags[s], c.boardFlags) << name << " " << c.square;
        EXPECT_EQ((cx.board.WhiteSide.squareFlags[s] & SquareFlag::PawnProtected) != 0, c.whiteProtected) << name << " " << c.square;
        EXPECT_EQ((cx.board.BlackSide.squareFlags[s] & SquareFlag::PawnProtected) != 0, c.blackProtected) << name << " " << c.square;
    }
}

TEST_F(SquareControlTest, KnightMobilitySumsTheJumpTargets) {
    // Endgame (k = 2). From c2 the knight reaches a1, a3, b4, d4, e3 and e1;
    // only a1 (the white king's square) is worth 1 to white instead of 3.
    EvaluateThenClear("k7/8/8/8/8/8/8/K6N w - -");
    BuildSquareControl(cx);
    EXPECT_EQ(WhiteEntry(KnightType, "c2"), 3 + 5 * 5);
    EXPECT_EQ(BlackEntry(KnightType, "c2"), 6 * 5);
    // Two jumps from the corner, neither special.
    EXPECT_EQ(WhiteEntry(KnightType, "h8"), 2 * 5);
    // No line pieces: no line mobility at all.
    EXPECT_EQ(WhiteEntry(RookType, "d4"), 0);
    EXPECT_EQ(WhiteEntry(BishopType, "d4"), 0);
    EXPECT_EQ(WhiteEntry(QueenType, "d4"), 0);
}

TEST_F(SquareControlTest, RookLinesStopAtPawns) {
    // d8 sees d7, d6, d5 and the pawn square d4 (not beyond), a8-c8 and e8-h8.
    // White: 3+3+3+0 + 9 + 12 = 30. Black: 3+3+3+3 + 9 + (3+3+3+1) = 31
    // (the black king's square h8 is worth 1 to black).
    EvaluateThenClear("7k/8/8/8/3P4/8/8/K2R4 w - -");
    BuildSquareControl(cx);
    EXPECT_EQ(WhiteEntry(RookType, "d8"), 30);
    EXPECT_EQ(BlackEntry(RookType, "d8"), 31);
    // The queen table gets the rook lines as well; no bishop: no diagonals.
    EXPECT_EQ(WhiteEntry(QueenType, "d8"), 30);
    EXPECT_EQ(BlackEntry(QueenType, "d8"), 31);
    EXPECT_EQ(WhiteEntry(BishopType, "h1"), 0);
}

TEST_F(SquareControlTest, ProtectedMinorBlocksOnlyTheEnemysDiagonal) {
    // The a8-h1 diagonal passes the knight on d5 that the c4 pawn protects.
    // White's sum runs on through d5: 3+3+3+1+3+3+3 = 19 on h1; black's
    // stops there and keeps d5's own value: 1+3+3+3 = 10.
    EvaluateThenClear("7k/8/8/3N4/2P5/8/8/K1B5 w - -");
    BuildSquareControl(cx);
    EXPECT_EQ(WhiteEntry(BishopType, "h1"), 19);
    EXPECT_EQ(BlackEntry(BishopType, "h1"), 10);
    EXPECT_EQ(WhiteEntry(QueenType, "h1"), 19);
    // No rook and no queen: no rank or file mobility.
    EXPECT_EQ(WhiteEntry(RookType, "h1"), 0);
    EXPECT_EQ(BlackEntry(RookType, "d4"), 0);
}

}  // namespace
}  // namespace vigil::tabletest
