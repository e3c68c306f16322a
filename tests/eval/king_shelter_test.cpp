#include <cstring>
#include <set>
#include <string>

#include "board/board.h"
#include "eval/eval_state.h"
#include "eval_fixture.h"
#include "support/test_context.h"

namespace vigil::testing {
namespace {

using Names = std::set<std::string>;

// The nonzero entries of one colour's table of a type, "f2=41" style.
Names NonzeroEntries(int type, int colour) {
    Names entries;
    for (Square s = 0; s < 128; ++s)
        if (IsOnBoard(s) && TableEntry(type, colour, s) != 0)
            entries.insert(SquareName(s) + "=" + std::to_string(TableEntry(type, colour, s)));
    return entries;
}

struct ShelterCase {
    const char* text;
    int colour;            // whose shelter
    const char* square;    // the square passed in
    Names ownPawns, enemyPawns, ownBishops;
};

class KingShelterTest : public EvalTest {
protected:
    // Sets the globals for the position, then clears every table so that one
    // shelter call can be read alone.
    static void Prepare(const char* text) {
        Load(text);
        Full();
        FillPawnBoardFlags();
        std::memset(cx.board.SquareTableBlocks, 0, sizeof cx.board.SquareTableBlocks);
    }
};

TEST_F(KingShelterTest, ShieldTermsAroundTheHome) {
    const char* castled = "rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 W - -";
    const char* noFPawn = "rnbq1rk1/ppppp1pp/8/8/8/5p2/PPPPP1PP/RNBQ1RK1 W - -";
    const char* gPawnUp = "rnbq1rk1/pppppppp/8/8/8/6P1/PPPPPP1P/RNBQ1RK1 W - -";
    const ShelterCase cases[] = {
        // The king's own square: no pawn can stand there, but the enemy's
        // pawns on f2 and h2 would find no shield beside them.
        {castled, White, "g1", {"g1=5"}, {"f2=41", "h2=41"}, {}},
        // One rank up the shield pawns stand beside: only 10 each.
        {castled, White, "g2", {"g2=5"}, {"f3=10", "h3=10"}, {}},
        // Two files from the home on the back rank: nothing at all.
        {castled, White, "e1", {}, {}, {}},
        // Distance 2, third rank: 8 for the square; e4 is a centre square
        // (10 only); the home lies just right, so no right-hand term; both
        // support squares hold pawns, so e2 takes the support term; the
        // pawns attack f3, so no bishop terms.
        {castled, White, "f3", {"f3=8", "e2=8"}, {"e4=10"}, {}},
        // A black pawn on f3 beside a missing f-pawn: 41 for black there and
        // 31 for the shield square f2; g2 is attacked, so it gets nothing.
        {noFPawn, White, "g2", {"f2=31"}, {"f3=41", "h3=10"}, {}},
        // Distance 2 with no pawn on or attacking h3: the bishop square behind
        // it gets v - 3; neither support square holds a pawn, so g2 (the one
        // on the board) gets the support term.
        {gPawnUp, White, "h3", {"h3=8", "g2=8"}, {"g4=10"}, {"g2=5"}},
        // Black's mirror of the castled king.
        {castled, Black, "g8", {"g8=5"}, {"f7=41", "h7=41"}, {}},
        // Black home b8 in an endgame: c6 gets 8, and of the two support
        // squares (both with pawns) the lower file b7; no 41/10 terms.
        {"1k6/1p1p4/8/8/8/8/8/3QK1R1 W - -", Black, "c6", {"c6=8", "b7=8"}, {}, {}},
        // c7 is on the seventh rank: the support step does not apply.
        {"1k6/1p1p4/8/8/8/8/8/3QK1R1 W - -", Black, "c7", {"c7=5"}, {}, {}},
    };
    for (const ShelterCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.square);
        Prepare(c.text);
        if (c.colour > 0) {
            ASSERT_EQ(cx.eval.WhiteKingHome, SqG1);
            WhiteKingShelter(cx, Sq(c.square));
        } else {
            ASSERT_NE(cx.eval.BlackKingHome, NoSquare);
            BlackKingShelter(cx, Sq(c.square));
        }
        EXPECT_EQ(NonzeroEntries(PawnType, c.colour), c.ownPawns);
        EXPECT_EQ(NonzeroEntries(PawnType, -c.colour), c.enemyPawns);
        EXPECT_EQ(NonzeroEntries(BishopType, c.colour), c.ownBishops);
        for (int type : {KnightType, RookType, QueenType, KingType})
            for (int colour : {White, Black}) EXPECT_TRUE(NonzeroEntries(type, colour).empty());
    }
}

TEST_F(KingShelterTest, SixteenBitEntriesWrap) {
    Prepare("rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 W - -");
    TableEntry(PawnType, White, SqG1) = 32765;
    WhiteKingShelter(cx, SqG1);
    EXPECT_EQ(TableEntry(PawnType, White, SqG1), -32766);
}

}  // namespace
}  // namespace vigil::testing
