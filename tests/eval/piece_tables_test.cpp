#include "table_fixture.h"

#include "board/board.h"
#include "support/test_context.h"

namespace vigil::tabletest {
namespace {

class PieceTablesTest : public TableTest {
protected:
    // Runs the square loop and the passes after it alone, on cleared tables;
    // returns their contribution to the total.
    static int32_t BuildAlone(const char* text) {
        EvaluateThenClear(text);
        return BuildPieceSquareTables(cx, cx.board.RootNode.lineFlags);
    }
};

TEST_F(PieceTablesTest, FindBoxedRookRanges) {
    struct Case {
        const char* position;
        Square corner, kingSquare;
        int colour;
        const char* low;
        const char* high;
    };
    const Case cases[] = {
        // Rook in the corner with its pawn in front: boxed by e1-g1 / b1-e1.
        {nullptr, SqH1, SqE1, White, "e1", "h1"},
        {nullptr, SqA1, SqE1, White, "e1", "a1"},
        {nullptr, SqH8, SqE8, Black, "e8", "h8"},
        {nullptr, SqA8, SqE8, Black, "e8", "a8"},
        // Two rooks: the one nearest the king square bounds the range.
        {"4k3/8/8/8/8/8/PP6/RR2K3 w - -", SqA1, SqE1, White, "e1", "b1"},
        // A rook on a file without own pawns is free: no range on that wing.
        {"4k3/8/8/8/8/8/6P1/4K2R w - -", SqH1, SqE1, White, "e1", "e1"},
        {"4k3/8/8/8/8/8/PP6/RR2K3 w - -", SqH1, SqE1, White, "e1", "e1"},
        {"r3k3/8/8/8/8/8/8/4K3 w - -", SqA8, SqE8, Black, "e8", "e8"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetPosition(cx, c.position), 0);
        const BoxedRookRange range = FindBoxedRook(cx, c.corner, c.kingSquare, c.colour);
        EXPECT_EQ(range.low, Sq(c.low)) << (c.position ? c.position : "start");
        EXPECT_EQ(range.high, Sq(c.high)) << (c.position ? c.position : "start");
    }
}

TEST_F(PieceTablesTest, BackRankKingEntries) {
    // Start position: the king that can castle is valued on e1 as on g1.
    Evaluate(nullptr);
    for (const char* square : {"e1", "g1"}) EXPECT_EQ(WhiteEntry(KingType, square), -12) << square;
    for (const char* square : {"e8", "g8"}) EXPECT_EQ(BlackEntry(KingType, square), -12) << square;

    // Rook h1 behind its h-pawn, no castling rights: e1-g1 box the rook in
    // (king -29, knight/bishop/queen -10) on top of the centre pull
    // (closeness 4, 3, 2 times -6); d1 is outside the range.
    BuildAlone("r3k2r/pppqbppp/2npbn2/4p3/4P3/2NPBN2/PPPQBPPP/4K2R w kq -");
    struct Case {
        const char* square;
        int king, knight;
    };
    for (Case c : {Case{"d1", -24, 0}, {"e1", -24 - 29, -10}, {"f1", -18 - 29, -10}, {"g1", -12 - 29, -10}}) {
        EXPECT_EQ(WhiteEntry(KingType, c.square), c.king) << c.square;
        EXPECT_EQ(WhiteEntry(KnightType, c.square), c.knight) << c.square;
        EXPECT_EQ(WhiteEntry(BishopType, c.square), c.knight) << c.square;
    }
}

TEST_F(PieceTablesTest, CastlingTerms) {
    // White has castled (home g1 on its back rank, no rights): the castling
    // bonus enters the total. Black can still castle: its king on e8 is
    // valued as on g8, (2 - 4) * -6 = +12 over the centre pull of -24.
    EXPECT_EQ(BuildAlone("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQ1RK1 w kq -"), 23);
    EXPECT_EQ(BlackEntry(KingType, "e8"), -24 + 12);
    // The same with colours exchanged, and with both castled.
    EXPECT_EQ(BuildAlone("r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQ -"), -23);
    EXPECT_EQ(WhiteEntry(KingType, "e1"), -24 + 12);
    EXPECT_EQ(BuildAlone("r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQ1RK1 w - -"), 0);
}

TEST_F(PieceTablesTest, KingRaceAgainstPassedPawn) {
    // White passed pawn on b6, black bare. Both kings are active (weight 6);
    // the pawn centre is b8, so white's king target is b8 and black's b7.
    // Bare-king passed table: PT[5] = 36, V = 7, escort 7, in-front loss 16.
    struct Case {
        const char* square;
        int blackKing, whiteKing;
    };
    // M = 306: outside the pawn's square the black king loses 12.
    BuildAlone("8/8/1P6/8/8/8/7R/K5k1 w - -");
    const Case withRook[] = {
        {"b7", 7 * 6 + 15 + 26, 7 * 6 + 18 + 7 - 16},  // ahead, next to the uncovered pawn
        {"b8", 6 * 6 + 15, 7 * 6 + 18 - 16},           // ahead, in front of the pawn
        {"c8", 5 * 6 + 15, 6 * 6 + 18},                // ahead on the next file
        {"d8", 4 * 6, 5 * 6},                          // inside but not ahead
        {"e8", 3 * 6 - 12, 4 * 6 - 0},                 // outside the square
        {"h1", 0 - 12, 0},
    };
    for (const Case& c : withRook) {
        EXPECT_EQ(BlackEntry(KingType, c.square), c.blackKing) << c.square;
        EXPECT_EQ(WhiteEntry(KingType, c.square), c.whiteKing) << c.square;
    }
    // Blockade value for black's pieces in front; white's rook behind the pawn.
    EXPECT_EQ(BlackEntry(KnightType, "b7"), 7);
    EXPECT_EQ(WhiteEntry(RookType, "b2"), 4);
    EXPECT_EQ(WhiteEntry(RookType, "a2"), 0);
    EXPECT_EQ(WhiteEntry(RookType, "b7"), -16);
    EXPECT_TRUE(cx.board.WhiteSide.squareFlags[Sq("b6")] & SquareFlag::PassedAdvanced);
    EXPECT_FALSE(cx.board.WhiteSide.squareFlags[Sq("b5")] & SquareFlag::PassedAdvanced);

    // King and pawn against king (M = 0): both bare, the black king loses 34
    // outside the square and the white king gains 28 ahead; white's lone pawn
    // with a balance of 63 draws the black king ahead of it by min(63, 58).
    BuildAlone("8/8/1P6/8/8/8/8/K5k1 w - -");
    EXPECT_EQ(BlackEntry(KingType, "h1"), -34);
    EXPECT_EQ(BlackEntry(KingType, "b8"), 6 * 6 + 15 + 58);
    EXPECT_EQ(WhiteEntry(KingType, "c8"), 6 * 6 + 28);
}

TEST_F(PieceTablesTest, BlockadersOutpostsAndTheSeventhRank) {
    // Middlegame without queens (no +30 near the homes, no centre pawn terms).
    // d5: white outpost (c4 attacks it, no black pawn can reach it) 6 / 11,
    // blockader in front of d6 10 / 16, centre knight 4 for both colours.
    // c5: black outpost (b6 and d6 attack it) and blockader in front of c4.
    // a5: black outpost, but a bishop there is shut in behind b6.
    BuildAlone("r1b2rk1/p4ppp/1pnp1n2/8/2P5/2N2N2/P4PPP/R1B2RK1 w - -");
    struct Case {
        int colour, type;
        const char* square;
        int entry;
    };
    const Case cases[] = {
        {White, KnightType, "d5", 6 + 10 + 4}, {White, BishopType, "d5", 11 + 16}, {Black, KnightType, "d5", 4},
        {Black, KnightType, "c5", 6 + 10},     {Black, BishopType, "c5", 11 + 16}, {Black, KnightType, "a5", 6},
        {Black, BishopType, "a5", 0},          {White, RookType, "e7", 15},        {Black, RookType, "e2", 15},
        {White, RookType, "e2", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PieceTableEntry(cx, c.type, c.colour, Sq(c.square)), c.entry) << c.colour << " " << c.type << " " << c.square;
}

TEST_F(PieceTablesTest, CentrePawnsAndTheirSupport) {
    // Middlegame with queens: a centre square gains 9 for white's pawn where
    // no white pawn on its file stands further up; a pawn on d4 or e4 draws
    // 5 to the squares beside it (both when neither holds a pawn, the one
    // that does, the lower file when both do). All on rank 3: advance 4.
    struct Case {
        const char* position;
        int c4, d4, e4, f4;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -", 4 + 5, 4 + 9, 4 + 9 + 5, 4},
        {"rnbqkbnr/pppppppp/8/8/3PP3/8/PPP2PPP/RNBQKBNR b KQkq -", 4, 4 + 9 + 5, 4 + 9 + 5, 4},
        {"rnbqkbnr/pppppppp/8/8/2PPP3/8/PP3PPP/RNBQKBNR b KQkq -", 4 + 5, 4 + 9 + 5, 4 + 9, 4},
    };
    for (const Case& c : cases) {
        BuildAlone(c.position);
        EXPECT_EQ(WhiteEntry(PawnType, "c4"), c.c4) << c.position;
        EXPECT_EQ(WhiteEntry(PawnType, "d4"), c.d4) << c.position;
        EXPECT_EQ(WhiteEntry(PawnType, "e4"), c.e4) << c.position;
        EXPECT_EQ(WhiteEntry(PawnType, "f4"), c.f4) << c.position;
    }
}

TEST_F(PieceTablesTest, PawnStormOnOppositeWings) {
    struct Case {
        const char* position;
        int colour;
        const char* square;
        int pawn;  // advance term, minus 9 where the storm applies
    };
    // Kings g1 and b8: white storms on a-c, black on f-h.
    constexpr const char* OppositeWings = "1k1r1r2/pppq1ppp/8/8/8/8/PPPQ1PPP/2R2RK1 w - -";
    // Kings g1 and g8: no storm.
    constexpr const char* SameWing = "3r1rk1/pppq1ppp/8/8/8/8/PPPQ1PPP/2R2RK1 w - -";
    // White king h3: black storms on the g and h files only.
    constexpr const char* KingOnH3 = "1k1r1r2/pppq1ppp/8/8/8/7K/PPPQ1PPP/2R2R2 w - -";
    // Squares out of reach of the shelter terms: the advance term is 4 on
    // c4 and f4 for white, on c5, f5, g5 and h5 for black.
    const Case cases[] = {
        {OppositeWings, White, "c4", 4 - 9}, {OppositeWings, White, "f4", 4},
        {OppositeWings, Black, "h5", 4 - 9}, {OppositeWings, Black, "c5", 4},
        {SameWing, White, "c4", 4},          {SameWing, Black, "h5", 4},
        {KingOnH3, Black, "f5", 4},          {KingOnH3, Black, "g5", 4 - 9},
        {KingOnH3, Black, "h5", 4 - 9},
    };
    for (const Case& c : cases) {
        BuildAlone(c.position);
        const int entry = c.colour > 0 ? WhiteEntry(PawnType, c.square) : BlackEntry(PawnType, c.square);
        EXPECT_EQ(entry, c.pawn) << c.position << " " << c.square;
    }
}

TEST_F(PieceTablesTest, TrappedPieces) {
    struct Case {
        const char* position;
        int colour, type;
        const char* square;
        int term;
    };
    constexpr const char* WhitePawns = "4k3/8/8/8/1P4P1/1P6/P6P/4K3 w - -";
    constexpr const char* BlackPawns = "4k3/p6p/1p6/1p4p1/8/8/8/4K3 w - -";
    const Case cases[] = {
        {WhitePawns, Black, BishopType, "a2", -35}, {WhitePawns, Black, BishopType, "h2", 0},
        {WhitePawns, Black, BishopType, "a3", -25}, {WhitePawns, Black, BishopType, "h3", -25},
        {WhitePawns, Black, KnightType, "a1", -35}, {WhitePawns, Black, KnightType, "h1", -35},
        {BlackPawns, White, BishopType, "a7", -35}, {BlackPawns, White, BishopType, "h7", 0},
        {BlackPawns, White, BishopType, "a6", -25}, {BlackPawns, White, BishopType, "h6", -25},
        {BlackPawns, White, KnightType, "a8", -35}, {BlackPawns, White, KnightType, "h8", -35},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetPosition(cx, c.position), 0);
        ClearPieceTables();
        PenaliseTrappedPieces(cx);
        EXPECT_EQ(PieceTableEntry(cx, c.type, c.colour, Sq(c.square)), c.term) << c.position << " " << c.square;
        EXPECT_TRUE(AllTablesZero(-c.colour)) << c.position;
    }
}

TEST_F(PieceTablesTest, PromotionEntriesCopyTheQueenBeforeLaterTerms) {
    // Middlegame, both homes on g: the queen entries near the enemy home gain
    // 30 after the promotion entry copied them.
    Evaluate("r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQ1RK1 w - -");
    EXPECT_EQ(WhiteEntry(PawnType, "g8"), WhiteEntry(QueenType, "g8") - 30 + 606);
    EXPECT_EQ(WhiteEntry(PawnType, "a8"), WhiteEntry(QueenType, "a8") + 606);
    EXPECT_EQ(BlackEntry(PawnType, "g1"), BlackEntry(QueenType, "g1") - 30 + 606);
    EXPECT_EQ(BlackEntry(PawnType, "a1"), BlackEntry(QueenType, "a1") + 606);

    // Endgame with queens and a lone passed pawn on b6: the queen entry in
    // front of it loses PT[5] * 29 / 64 = 51 * 29 / 64 = 23 after the copy.
    Evaluate("1k6/8/1P6/8/8/8/8/K2Q2q1 w - -");
    EXPECT_EQ(WhiteEntry(PawnType, "b8"), WhiteEntry(QueenType, "b8") + 23 + 627);
    EXPECT_EQ(WhiteEntry(PawnType, "d8"), WhiteEntry(QueenType, "d8") + 627);
}

TEST_F(PieceTablesTest, EntriesWrapAsSixteenBitValues) {
    EvaluateThenClear("4k3/8/8/8/1P6/1P6/8/4K3 w - -");
    PieceTableEntry(cx, QueenType, White, Sq("a8")) = 32700;
    PieceTableEntry(cx, BishopType, Black, Sq("a2")) = -32768 + 10;
    BuildPieceSquareTables(cx, cx.board.RootNode.lineFlags);
    // The promotion entry copies queen + value into 16 bits; the trapped
    // bishop penalty wraps below -32768.
    EXPECT_EQ(WhiteEntry(PawnType, "a8"), 32700 + 627 - 65536);
    EXPECT_EQ(BlackEntry(BishopType, "a2"), -32768 + 10 - 35 + 65536);
}

}  // namespace
}  // namespace vigil::tabletest
