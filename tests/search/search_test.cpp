#include "search/search.h"

#include <memory>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "search/search_state.h"
#include "search/searches_under_way.h"
#include "search_fixture.h"
#include "support/allocation_counter.h"
#include "support/test_context.h"

namespace vigil::testing {
namespace {

// Mates are scored by their distance from the root: being mated at ply p
// is -9998 + p, so a mate the side to move gives at ply p is 9998 - p.
TEST_F(SearchTest, FindsMatesAndScoresThemByDistance) {
    struct Case {
        const char* text;
        int depth;
        int score;
        const char* firstMove;
    };
    const Case cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 3, 9997, "d1d8"},
        {"r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - -", 5, 9995, "d2d8"},
        {"6k1/5ppp/8/8/8/8/r4PPP/6K1 b - -", 3, 9997, "a2a1"},
    };
    for (const Case& c : cases) {
        Load(c.text);
        Move line[LineLength];
        EXPECT_EQ(SearchRoot(c.depth, line), c.score) << c.text;
        EXPECT_EQ(Text(line[0]), c.firstMove) << c.text;
        EXPECT_EQ(BoardIsOk(cx), "") << c.text;
    }
}

TEST_F(SearchTest, RootWithoutLegalMovesIsMatedOrStalemated) {
    Load("R5k1/5ppp/8/8/8/8/8/6K1 b - -");
    Move line[LineLength];
    EXPECT_EQ(SearchRoot(3, line), -9998);
    EXPECT_EQ(line[0], NullMove);
    Load("7k/5Q2/6K1/8/8/8/8/8 b - -");
    EXPECT_EQ(SearchRoot(3, line), 0);
    EXPECT_EQ(line[0], NullMove);
}

TEST_F(SearchTest, WinsAHangingQueen) {
    Load("4k3/8/8/3q4/4P3/8/8/R3K3 w - -");
    Move line[LineLength];
    const int score = SearchRoot(5, line);
    EXPECT_EQ(Text(line[0]), "e4d5");
    EXPECT_GT(score, 400);
}

TEST_F(SearchTest, ExcludedRootMovesAreNotSearched) {
    Load("4k3/8/8/3q4/4P3/8/8/R3K3 w - -");
    Move killers[2] = {NullMove, NullMove};
    Move childKillers[2] = {NullMove, NullMove};
    Move line[LineLength];
    line[0] = NullMove;
    const Move excluded[2] = {NullMove, M("e4d5")};
    const int score = Search(cx, cx.board.RootNode, 5, MaxScore, -MaxScore, killers, childKillers, line, &excluded[1]);
    EXPECT_NE(line[0], NullMove);
    EXPECT_NE(Text(line[0]), "e4d5");
    EXPECT_LT(score, 0);
}

TEST_F(SearchTest, MateDistanceAndPlyLimitEndANodeAtOnce) {
    Load(nullptr);
    Move killers[2] = {NullMove, NullMove};
    Move childKillers[2] = {NullMove, NullMove};
    Move line[LineLength];
    line[0] = NullMove;
    // Five plies from the root, a window below the mate found there.
    cx.board.RootNode.ply = 5;
    EXPECT_EQ(Search(cx, cx.board.RootNode, 6, MatedAtRoot + 5, -MaxScore, killers, childKillers, line, nullptr), MatedAtRoot + 5);
    cx.board.RootNode.ply = MaxPly;
    cx.board.RootNode.staticScore = 37;
    EXPECT_EQ(Search(cx, cx.board.RootNode, 6, MaxScore, -MaxScore, killers, childKillers, line, nullptr), 37);
    EXPECT_EQ(FrontierSearch(cx, cx.board.RootNode, 1, MaxScore, -MaxScore, killers, childKillers, line), 37);
    EXPECT_EQ(cx.board.NodeCount, 0u);
    EXPECT_EQ(line[0], NullMove);
}

// A search leaves the board, the lists and the counters exactly as it found
// them, and the same search repeated on a fresh game counts the same nodes.
TEST_F(SearchTest, SearchRestoresTheBoardAndIsReproducible) {
    const char* const positions[] = {
        nullptr,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "8/8/4k3/8/8/4K3/4P3/8 w - -",
    };
    for (const char* text : positions) {
        Load(text);
        static BoardSnapshot before, after;
        CaptureBoardState(cx, before);
        Move line[LineLength];
        const int score = SearchRoot(7, line);
        const uint32_t nodes = cx.board.NodeCount;
        CaptureBoardState(cx, after);
        EXPECT_EQ(CompareBoardStates(before, after), "") << (text ? text : "start");
        EndSearchPass(*cx.engine);
        Load(text);
        EXPECT_EQ(SearchRoot(7, line), score);
        EXPECT_EQ(cx.board.NodeCount, nodes);
    }
}

TEST_F(SearchTest, ASearchAllocatesNothing) {
    Load("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQ -");
    const long before = testing_support::AllocationsSoFar();
    Move line[LineLength];
    SearchRoot(8, line);
    EXPECT_EQ(testing_support::AllocationsSoFar(), before);
    ::operator delete(::operator new(16));
    EXPECT_EQ(testing_support::AllocationsSoFar(), before + 1);
}

// The stop flag ends the search soon after a report asks for it, and the
// stopped search reports the line it had.
TEST_F(SearchTest, StopRequestedDuringTheSearchEndsIt) {
    Load("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQ -");
    Move line[LineLength];
    SearchRoot(9, line);
    const uint32_t fullNodes = cx.board.NodeCount;
    EndSearchPass(*cx.engine);
    Load("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQ -");
    cx.search.IterationDepth = 9;
    cx.engine->LineReportHook = [](SearchContext&, int, int, const Move*, int) { Store(cx.engine->StopRequested, 1); };
    SearchRoot(9, line);
    EXPECT_LT(cx.board.NodeCount, fullNodes);
    EXPECT_NE(line[0], NullMove);
    EXPECT_EQ(BoardIsOk(cx), "");
}

// Depth 1 at the frontier: a check is followed one ply deeper, so a mate in
// one is found.
TEST_F(SearchTest, FrontierSearchFindsAMateInOne) {
    Load("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -");
    Move killers[2] = {NullMove, NullMove};
    Move childKillers[2] = {NullMove, NullMove};
    Move line[LineLength];
    line[0] = NullMove;
    EXPECT_EQ(FrontierSearch(cx, cx.board.RootNode, 1, MaxScore, -MaxScore, killers, childKillers, line), 9997);
    EXPECT_EQ(Text(line[0]), "d1d8");
}

// The host's endgame database judges children deep in the tree: a win of the
// child's side to move in n moves scores 9999 - 2n for it, a loss in n moves
// -10000 + 2n, a draw 0; absurd distances and larger positions are ignored.
int HostDistance = 0;
int HostProbes = 0;
int AnswerFromHost(SearchContext&, int, Square, int* result) {
    HostProbes += 1;
    *result = HostDistance;
    return 1;
}

TEST_F(SearchTest, HostJudgementScoresDeepChildren) {
    struct Case {
        int distance;
        int rootScore;
    };
    for (Case c : {Case{0, 0}, Case{3, -9993}, Case{-3, 9994}}) {
        Load("8/8/8/4k3/8/8/8/R3K3 w - -");
        cx.engine->ProbePieceLimit = 5;
        cx.engine->BoardProbeHook = AnswerFromHost;
        HostDistance = c.distance;
        HostProbes = 0;
        Move line[LineLength];
        EXPECT_EQ(SearchRoot(7, line), c.rootScore) << c.distance;
        EXPECT_GT(HostProbes, 0);
    }
    // An absurd distance is not believed: the rook still wins.
    Load("8/8/8/4k3/8/8/8/R3K3 w - -");
    HostDistance = 100000;
    Move line[LineLength];
    EXPECT_GT(SearchRoot(7, line), 300);
    // More pieces than the limit, or too shallow: the host is never asked.
    for (int depth : {7, 5}) {
        Load("8/8/8/4k3/8/8/8/R3K3 w - -");
        cx.engine->ProbePieceLimit = depth == 7 ? 1 : 5;
        HostProbes = 0;
        SearchRoot(depth, line);
        EXPECT_EQ(HostProbes, 0) << depth;
    }
}

// Marks, as another thread's searches would leave them, on the positions
// that every second reply to each root move leads to.
void MarkEverySecondReply(SearchesUnderWay& marks) {
    SearchNode& root = cx.board.RootNode;
    root.pendingTop = root.pending;
    root.genCursor = &root.sideInfo->head;
    static SearchNode child, grandchild;
    for (Move move = NextMove(cx, root); move != NullMove; move = NextMove(cx, root)) {
        MakeMove(cx, root, move, child);
        UpdateHashKey(cx, child);
        int reply = 0;
        for (Move answer = NextMove(cx, child); answer != NullMove; answer = NextMove(cx, child)) {
            if (reply++ % 2 == 0) continue;
            MakeMove(cx, child, answer, grandchild);
            UpdateHashKey(cx, grandchild);
            marks.Started(HashKey{grandchild.key, grandchild.check});
            UnmakeMove(cx, grandchild);
        }
        UnmakeMove(cx, child);
    }
}

// While other threads search, a move whose position another thread is
// searching waits for the end of its node's list: the tree changes, yet
// every move is still searched, so the score stays,
// and the board comes back whole.
TEST_F(SearchTest, MovesAnotherThreadIsSearchingAreSearchedLast) {
    struct Case {
        const char* text;
        int depth;
    };
    const Case cases[] = {
        {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", 13},
        {"4k3/8/8/3q4/4P3/8/8/R3K3 w - -", 11},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 9},
        {"r4rk1/1b3ppp/pq2p3/1p1nP3/3N4/P1N5/1P3PPP/R2Q1RK1 w - -", 9},
    };
    const auto marks = std::make_unique<SearchesUnderWay>();
    for (const Case& c : cases) {
        Load(c.text);
        Move line[LineLength];
        const int alone = SearchRoot(c.depth, line);
        const uint32_t aloneNodes = cx.board.NodeCount;
        EndSearchPass(*cx.engine);

        Load(c.text);
        marks->Clear();
        MarkEverySecondReply(*marks);
        Load(c.text);
        cx.engine->UnderWay = marks.get();
        const int deferring = SearchRoot(c.depth, line);
        cx.engine->UnderWay = nullptr;
        EXPECT_EQ(deferring, alone) << c.text;
        EXPECT_NE(cx.board.NodeCount, aloneNodes) << c.text;
        EXPECT_EQ(BoardIsOk(cx), "") << c.text;
    }
}

}  // namespace
}  // namespace vigil::testing
