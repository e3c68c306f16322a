#include "table_fixture.h"
#include "support/test_context.h"

namespace vigil::tabletest {
namespace {

class LineTargetsTest : public TableTest {};

TEST_F(LineTargetsTest, TargetsBehindAKnight) {
    struct Case {
        const char* position;
        int weight;  // 16, or 5 when a black pawn protects the knight
    };
    // White bishop b2, black knight e5 (which cannot hit back), black queen h8.
    for (Case c : {Case{"7q/4k3/8/4n3/K7/8/1B6/8 w - -", 16}, {"7q/4k3/3p4/4n3/K7/8/1B6/8 w - -", 5}}) {
        EvaluateThenClear(c.position);
        const int32_t half = ScoreLineTargets(cx);
        // Behind the knight, the squares are bad for the black rook, queen and
        // king; nothing else of black's is touched.
        for (int type : {RookType, QueenType, KingType})
            for (const char* square : {"f6", "g7", "h8"})
                EXPECT_EQ(BlackEntry(type, square), -c.weight) << c.position << " " << type << " " << square;
        EXPECT_EQ(BlackEntry(RookType, "e5"), 0);
        EXPECT_EQ(BlackEntry(BishopType, "g7"), 0);
        // The queen looks back through its own knight: a discovered line to
        // the white king's squares up to the bishop (weight 21), and squares
        // from which the white bishop would attack it (weight 16 or 5).
        for (const char* square : {"d4", "c3", "b2"}) EXPECT_EQ(WhiteEntry(KingType, square), -21) << square;
        EXPECT_EQ(WhiteEntry(KingType, "a1"), 0);
        for (const char* square : {"d4", "c3", "b2", "a1"})
            EXPECT_EQ(WhiteEntry(BishopType, square), c.weight) << square;
        // The queen on h8 and the bishop on b2 both stand on such squares, each
        // in white's favour: the static score counts half of that.
        EXPECT_EQ(half, (c.weight + c.weight) / 2) << c.position;
    }
}

TEST_F(LineTargetsTest, QueenBehindItsOwnPawn) {
    // A white pawn on d2 that no pawn protects screens the queen on d1: the
    // black rook would attack the queen from d3-d8 once the pawn goes; the
    // black queen is not cheaper than the queen and gets nothing.
    EvaluateThenClear("7k/8/8/8/8/8/3P4/K2Q4 w - -");
    EXPECT_EQ(ScoreLineTargets(cx), 0);
    for (const char* square : {"d3", "d4", "d5", "d6", "d7", "d8"}) {
        EXPECT_EQ(BlackEntry(RookType, square), 6) << square;
        EXPECT_EQ(BlackEntry(QueenType, square), 0) << square;
    }
    EXPECT_EQ(BlackEntry(RookType, "e3"), 0);
}

TEST_F(LineTargetsTest, ScreensThatWriteNothing) {
    const char* const positions[] = {
        // A black bishop on e5 can hit the white bishop back: no pin.
        "7q/4k3/8/4b3/K7/8/1B6/8 w - -",
        // A rook's own bishop in front on a diagonal already covers the
        // squares beyond it.
        "k7/8/8/8/8/8/4B2K/3R4 w - -",
    };
    for (const char* position : positions) {
        EvaluateThenClear(position);
        EXPECT_EQ(ScoreLineTargets(cx), 0) << position;
        EXPECT_TRUE(AllTablesZero(White)) << position;
        EXPECT_TRUE(AllTablesZero(Black)) << position;
    }
}

}  // namespace
}  // namespace vigil::tabletest
