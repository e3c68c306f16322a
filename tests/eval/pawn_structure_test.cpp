#include <cstring>
#include <set>
#include <string>

#include "board/board.h"
#include "eval/eval_state.h"
#include "eval_fixture.h"
#include "support/test_context.h"

namespace vigil::testing {
namespace {

class PawnStructureTest : public EvalTest {};

// The squares where a colour's squareFlags carry `bit`, as a set of names.
std::set<std::string> SquaresWithFlag(int colour, uint8_t bit) {
    std::set<std::string> squares;
    for (Square s = 0; s < 128; ++s)
        if (IsOnBoard(s) && (cx.board.SideInfoOf(colour)->squareFlags[s] & bit)) squares.insert(SquareName(s));
    return squares;
}

// The nonzero entries of a colour's push or capture table, "b6=15" style.
std::set<std::string> Entries(int colour, bool capture) {
    std::set<std::string> entries;
    SideInfo* info = cx.board.SideInfoOf(colour);
    for (Square s = 0; s < 128; ++s) {
        if (!IsOnBoard(s)) continue;
        int value = capture ? info->pawnCaptureTable(s) : info->pawnPushTable(s);
        if (value != 0) entries.insert(SquareName(s) + "=" + std::to_string(value));
    }
    return entries;
}

using Names = std::set<std::string>;

TEST_F(PawnStructureTest, ReachStopsAtSquaresTheEnemyGuards) {
    Load("4k3/8/8/8/8/8/4P3/4K3 W - -");
    Full();
    EXPECT_EQ(SquaresWithFlag(White, SquareFlag::PawnReach), (Names{"d3", "f3", "d4", "f4", "d5", "f5"}));
    // Cover runs down each reached file until a black-guarded square.
    EXPECT_EQ(SquaresWithFlag(White, SquareFlag::Covered),
              (Names{"d2", "d3", "d4", "d5", "f2", "f3", "f4", "f5"}));
    // Black: the squares the pawn attacks, and the pawn's own square.
    EXPECT_EQ(SquaresWithFlag(Black, SquareFlag::Covered), (Names{"d3", "f3", "e2"}));
    EXPECT_EQ(SquaresWithFlag(White, SquareFlag::Guarded), (Names{"e2", "d3", "f3", "e1"}));
    EXPECT_EQ(SquaresWithFlag(Black, SquareFlag::Guarded), (Names{"e8"}));

    // A black knight on e4 guards it: the advance stops there.
    Load("4k3/8/8/8/4n3/8/4P3/4K3 W - -");
    Full();
    EXPECT_EQ(SquaresWithFlag(White, SquareFlag::PawnReach), (Names{"d3", "f3", "d4", "f4"}));

    // Black's mirror: a pawn on d7 reaches c6, e6, c5, e5, c4, e4.
    Load("4k3/3p4/8/8/8/8/8/4K3 W - -");
    Full();
    EXPECT_EQ(SquaresWithFlag(Black, SquareFlag::PawnReach), (Names{"c6", "e6", "c5", "e5", "c4", "e4"}));
    EXPECT_EQ(SquaresWithFlag(Black, SquareFlag::Covered),
              (Names{"c7", "c6", "c5", "c4", "e7", "e6", "e5", "e4"}));
}

TEST_F(PawnStructureTest, FileSummaryRecords) {
    // White pawns e2, e4; black pawn d6.
    Load("4k3/8/3p4/8/4P3/8/4P3/4K3 W - -");
    Full();
    const PawnFileRecords& w = cx.eval.PawnFileSummary[SideIndex(White)];
    const PawnFileRecords& b = cx.eval.PawnFileSummary[SideIndex(Black)];
    struct Case { int32_t actual, expected; const char* what; };
    const Case cases[] = {
        {w[4].rearRank, 1, "white e rear"},    {w[4].frontRank, 3, "white e front"},
        {w[4].blockRank, 4, "white e block"},  {w[4].stopRank, 4, "white e stop"},
        {w[3].blockRank, 5, "white d block"},  {w[3].stopRank, 5, "white d stop"},
        {w[2].blockRank, 4, "white c block"},  {w[5].stopRank, 7, "white f stop"},
        {b[3].rearRank, 5, "black d rear"},    {b[3].frontRank, 5, "black d front"},
        {b[3].blockRank, 2, "black d block"},  {b[3].stopRank, 4, "black d stop"},
        {b[4].blockRank, 1, "black e block"},  {b[4].stopRank, 3, "black e stop"},
        {b[5].blockRank, 2, "black f block"},  {w[-1].rearRank, 7, "white file -1 untouched"},
        {b[8].blockRank, 7, "black file 8 untouched"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST_F(PawnStructureTest, OpenFilesSetTheRookBonuses) {
    Load("4k3/8/8/8/8/8/8/R3K3 W - -");
    Full();
    EXPECT_EQ(cx.board.OpenFileBonus, 9);
    EXPECT_EQ(cx.board.HalfOpenFileBonus, 7);
    for (int colour : {White, Black}) {
        EXPECT_TRUE(Entries(colour, false).empty());
        EXPECT_TRUE(Entries(colour, true).empty());
    }
    // One open file only (the a-file).
    Load("4k3/1pppppp1/8/8/8/8/1PPPPPPP/R3K3 W - -");
    Full();
    EXPECT_EQ(cx.board.OpenFileBonus, 10);
    EXPECT_EQ(cx.board.HalfOpenFileBonus, 6);
}

TEST_F(PawnStructureTest, AddPawnFileTermCoversTheSquaresBehindTheRank) {
    Load("4k3/8/8/8/8/8/8/4K3 W - -");
    std::memset(cx.board.WhiteSide.pawnTables, 0, sizeof cx.board.WhiteSide.pawnTables);
    std::memset(cx.board.BlackSide.pawnTables, 0, sizeof cx.board.BlackSide.pawnTables);
    AddPawnFileTerm(cx, White, 1, 3, 7);
    AddPawnFileTerm(cx, Black, 6, 3, 7);
    AddPawnFileTerm(cx, White, 5, -1, 7);
    AddPawnFileTerm(cx, Black, 2, 8, 7);
    for (int colour : {White, Black}) EXPECT_TRUE(Entries(colour, false).empty() && Entries(colour, true).empty());
    AddPawnFileTerm(cx, White, 4, 2, 7);
    AddPawnFileTerm(cx, White, 3, 5, -5);
    AddPawnFileTerm(cx, White, 3, 6, 0);
    AddPawnFileTerm(cx, Black, 3, 0, 4);
    AddPawnFileTerm(cx, Black, 5, 7, -2);
    EXPECT_EQ(Entries(White, false), (Names{"c2=7", "c3=7", "c4=7"}));
    EXPECT_EQ(Entries(White, true), (Names{"f2=5", "f3=5"}));
    EXPECT_EQ(Entries(Black, false), (Names{"a5=4", "a6=4", "a7=4"}));
    EXPECT_EQ(Entries(Black, true), (Names{"h7=2"}));
}

struct CandidateCase {
    const char* text;
    Names whitePush, whiteCapture, blackPush, blackCapture;
};

TEST_F(PawnStructureTest, CandidateAndSupportTerms) {
    const CandidateCase cases[] = {
        // White c5 held up only by b7 (bare-king table: V = 27 * 37 / 64 = 15
        // for white; black's b7 candidate, V = 35 * 37 / 64 = 20, is stopped
        // only by the c-pawn).
        {"4k3/1p6/8/2P5/8/8/8/4K3 W - -", {"c2=20", "c3=20", "c4=20", "c5=20", "c6=20"}, {}, {"b6=15", "b7=15"}, {}},
        // The same stopper on the d-file.
        {"4k3/3p4/8/2P5/8/8/8/4K3 W - -", {"c2=20", "c3=20", "c4=20", "c5=20", "c6=20"}, {}, {"d6=15", "d7=15"}, {}},
        // A blocker on the pawn's own file costs its owner V when captured.
        {"4k3/2p5/8/2P5/8/8/8/4K3 W - -", {}, {"c2=20", "c3=20", "c4=20", "c5=20", "c6=20"}, {}, {"c6=15", "c7=15"}},
        // With a rook each: the few-pieces table, and the black king outside
        // the a-pawn's square adds 11 (V = 31 * 37 / 64 + 11 = 28).
        {"7k/1p6/8/P7/8/8/8/4K1Rr W - -", {}, {}, {"b6=28", "b7=28"}, {}},
        // With a knight each instead, a lone pawn against a minor piece puts
        // the flat table in force (V = 16 * 37 / 64 + 11 = 20 for white,
        // 9 for black's b-pawn, stopped by the a-pawn alone).
        {"7k/1p6/8/P7/8/8/8/4K1Nn W - -", {"a2=9", "a3=9", "a4=9", "a5=9", "a6=9"}, {}, {"b6=20", "b7=20"}, {}},
        // Pure pawn ending, white d2 and e4 against e6 (rook pressure 5):
        // d2 supports e4 and e4 supports d2 (push terms on the squares behind
        // the limit); d2's candidate is stopped by e6 alone (V = 20 on e3-e7);
        // e4 is blocked by e6 on its own file (V = 59 * 37 / 64 = 34 on e5-e7
        // when captured); e6 has two white pawns ahead and gets nothing.
        {"4k3/8/4p3/8/4P3/8/3P4/4K3 W - -", {"d2=5", "d3=5", "d4=5", "d5=5", "e2=5", "e3=5", "e4=5"}, {},
         {"e3=20", "e4=20", "e5=20", "e6=20", "e7=20"}, {"e5=34", "e6=34", "e7=34"}},
    };
    for (const CandidateCase& c : cases) {
        SCOPED_TRACE(c.text);
        Load(c.text);
        Full();
        EXPECT_EQ(Entries(White, false), c.whitePush);
        EXPECT_EQ(Entries(White, true), c.whiteCapture);
        EXPECT_EQ(Entries(Black, false), c.blackPush);
        EXPECT_EQ(Entries(Black, true), c.blackCapture);
    }
}

}  // namespace
}  // namespace vigil::testing
