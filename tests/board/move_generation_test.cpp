// Lazy generation: the exact order of NextMove and NextCapture, the castling
// conditions, candidate pushes, attackers and threats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "support/board_helpers.h"
#include "support/test_context.h"

namespace vigil {
namespace {

using testing_support::FreshMoves;
using testing_support::GeneratedMoves;
using testing_support::M;
using testing_support::SetUpBoard;

std::string AllMoves(SearchNode& node) { return GeneratedMoves(node, NextMove); }
std::string AllCaptures(SearchNode& node) { return GeneratedMoves(node, NextCapture); }

bool Generates(SearchNode& node, const std::string& move) {
    const std::string list = " " + AllMoves(node) + " ";
    return list.find(" " + move + " ") != std::string::npos;
}

Square Sq(const char* name) { return MakeSquare(name[0] - 'a', name[1] - '1'); }

TEST(NextMoveTest, InitialPositionRunsPawnsThenKnightsFarStepFirst) {
    SetUpBoard(nullptr);
    EXPECT_EQ(AllMoves(cx.board.RootNode),
              "a2a4 a2a3 b2b4 b2b3 c2c4 c2c3 d2d4 d2d3 e2e4 e2e3 f2f4 f2f3 g2g4 g2g3 h2h4 h2h3 "
              "b1a3 b1c3 g1f3 g1h3");
    // Exhausted: every further call returns NullMove.
    EXPECT_EQ(NextMove(cx, cx.board.RootNode), NullMove);
    EXPECT_EQ(NextMove(cx, cx.board.RootNode), NullMove);
    EXPECT_EQ(cx.board.RootNode.genCursor, cx.board.EmptyNode());
}

TEST(NextMoveTest, SlidersGiveTheLastDirectionFirstAndTheCaptureBeforeTheQuietSquares) {
    // Rook steps +1, -1, +16, -16: popped as -16, +16, -1, +1; capture first, then far to near.
    SetUpBoard("4k3/8/8/8/1p1R3p/8/8/4K3 w - -");
    EXPECT_EQ(AllMoves(cx.board.RootNode),
              "d4d1 d4d2 d4d3 d4d8 d4d7 d4d6 d4d5 d4b4 d4c4 d4h4 d4g4 d4f4 d4e4 "
              "e1d2 e1f2 e1e2 e1d1 e1f1");
}

TEST(NextMoveTest, PromotionsComeOutAsQueenKnightBishopRookCapturesFirst) {
    SetUpBoard("4k2r/6P1/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(AllMoves(cx.board.RootNode).substr(0, 47), "g7h8q g7h8n g7h8b g7h8r g7g8q g7g8n g7g8b g7g8r");
    SetUpBoard("4k3/8/8/8/8/8/1p6/R3K3 b - -");
    EXPECT_EQ(AllMoves(cx.board.RootNode).substr(0, 47), "b2a1q b2a1n b2a1b b2a1r b2b1q b2b1n b2b1b b2b1r");
    // The encodings themselves: white g7-g8 rook is 0x8666, knight 0xA666.
    SetUpBoard("4k3/6P1/8/8/8/8/8/4K3 w - -");
    Move moves[4];
    for (Move& m : moves) m = NextMove(cx, cx.board.RootNode);
    EXPECT_EQ(moves[0], 0x7666);
    EXPECT_EQ(moves[1], 0xA666);
    EXPECT_EQ(moves[2], 0x9666);
    EXPECT_EQ(moves[3], 0x8666);
}

TEST(NextMoveTest, EnPassantComesWithTheKingAfterEveryOtherPiece) {
    SetUpBoard("4k3/8/8/3pP3/8/8/8/1N2K3 w - d6");
    EXPECT_EQ(AllMoves(cx.board.RootNode), "e5e6 b1a3 b1c3 b1d2 e1d2 e1f2 e1e2 e1d1 e1f1 e5d6");
    SetUpBoard("4k3/8/8/8/2pPp3/8/8/4K3 b - d3");
    EXPECT_EQ(AllMoves(cx.board.RootNode), "e4e3 c4c3 e8f7 e8d7 e8e7 e8d8 e8f8 e4d3 c4d3");
}

TEST(NextMoveTest, CastlingNeedsTheRightEmptySquaresTheRookAndAnUnattackedPath) {
    struct Case {
        const char* text;
        bool kingSide, queenSide;
    };
    const Case cases[] = {
        {"k7/8/8/8/8/8/8/R3K2R w KQ -", true, true},
        {"k7/4r3/8/8/8/8/8/R3K2R w KQ -", false, false},  // e1 attacked
        {"k7/5r2/8/8/8/8/8/R3K2R w KQ -", false, true},   // f1 attacked
        {"k7/6r1/8/8/8/8/8/R3K2R w KQ -", true, true},    // g1 attacked: not tested here
        {"k7/3r4/8/8/8/8/8/R3K2R w KQ -", true, false},   // d1 attacked
        {"k7/2r5/8/8/8/8/8/R3K2R w KQ -", true, true},    // c1 attacked: not tested here
        {"k7/1r6/8/8/8/8/8/R3K2R w KQ -", true, true},    // b1 attacked: only needs to be empty
        {"k7/8/8/8/8/8/8/RN2K1NR w KQ -", false, false},  // pieces in between
        {"k7/8/8/8/8/8/8/R3K3 w KQ -", false, true},      // no rook on h1
        {"k7/8/8/8/8/8/8/r3K2R w KQ -", false, false},     // an enemy rook on a1; e1 attacked along the rank
        {"k7/8/8/8/8/8/8/R3K2R w Q -", false, true},      // no king-side right
        {"r3k2r/8/8/8/8/8/8/K7 b kq -", true, true},
        {"r3k2r/8/8/8/8/8/5R2/K7 b kq -", false, true},   // f8 attacked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUpBoard(c.text);
        const bool white = cx.board.RootNode.side == White;
        const std::string list = " " + AllMoves(cx.board.RootNode) + " ";
        EXPECT_EQ(list.find(white ? " e1g1 " : " e8g8 ") != std::string::npos, c.kingSide);
        EXPECT_EQ(list.find(white ? " e1c1 " : " e8c8 ") != std::string::npos, c.queenSide);
    }
}

TEST(NextMoveTest, ARookThatLeftAndCameBackStillCastlesWhileTheRightIsSet) {
    SetUpBoard("4k3/8/8/8/8/8/8/4K2R w K -");
    SearchNode n1{}, n2{}, n3{}, n4{};
    MakeMove(cx, cx.board.RootNode, M("h1h2"), n1);
    MakeMove(cx, n1, M("e8d8"), n2);
    MakeMove(cx, n2, M("h2h1"), n3);
    MakeMove(cx, n3, M("d8e8"), n4);
    EXPECT_TRUE(Generates(n4, "e1g1"));
    UnmakeMove(cx, n4);
    UnmakeMove(cx, n3);
    UnmakeMove(cx, n2);
    UnmakeMove(cx, n1);
}

TEST(NextMoveTest, PushedMovesComeFirstAndTheThreatenedPieceLeadsTheRest) {
    SetUpBoard(nullptr);
    cx.board.RootNode.Push(M("e2e4"));
    EXPECT_EQ(NextMove(cx, cx.board.RootNode), M("e2e4"));
    EXPECT_EQ(NextMove(cx, cx.board.RootNode), M("a2a4"));

    SetUpBoard(nullptr);
    cx.board.RootNode.nodeFlags |= NodeFlag::ThreatKnown;
    cx.board.RootNode.threatTarget = cx.board.Board[Sq("g1")];
    EXPECT_EQ(AllMoves(cx.board.RootNode),
              "g1f3 g1h3 a2a4 a2a3 b2b4 b2b3 c2c4 c2c3 d2d4 d2d3 e2e4 e2e3 f2f4 f2f3 g2g4 g2g3 h2h4 h2h3 "
              "b1a3 b1c3");
    // The threatened piece first in the list: the order is unchanged and nothing repeats.
    SetUpBoard(nullptr);
    cx.board.RootNode.nodeFlags |= NodeFlag::ThreatKnown;
    cx.board.RootNode.threatTarget = cx.board.Board[Sq("a2")];
    const std::string steered = AllMoves(cx.board.RootNode);
    SetUpBoard(nullptr);
    EXPECT_EQ(steered, AllMoves(cx.board.RootNode));
    // A threat to an empty square steers nothing.
    cx.board.RootNode.pendingTop = cx.board.RootNode.pending;
    cx.board.RootNode.genCursor = &cx.board.WhiteSide.head;
    cx.board.RootNode.nodeFlags |= NodeFlag::ThreatKnown;
    cx.board.RootNode.threatTarget = cx.board.EmptyNode();
    EXPECT_EQ(AllMoves(cx.board.RootNode), steered);
}

TEST(NextCaptureTest, GivesCapturesAndAdvancesToTheSeventhAndEighthRankOnly) {
    SetUpBoard("4k3/1P6/2P5/8/4P3/8/P7/4K3 w - -");
    EXPECT_EQ(AllCaptures(cx.board.RootNode), "b7b8q c6c7");
    EXPECT_EQ(NextCapture(cx, cx.board.RootNode), NullMove);
    EXPECT_EQ(NextCapture(cx, cx.board.RootNode), NullMove);

    SetUpBoard("r3k3/1P6/8/3pP3/1N6/8/8/4K2R w K d6");
    // Pawn b7: the capture b7xa8 (plain, a queen) before the advance; pawn e5
    // on the fifth rank: nothing; knight: its one capture; rook: none; king:
    // en passant, and no steps onto enemies.
    EXPECT_EQ(AllCaptures(cx.board.RootNode), "b7a8q b7b8q b4d5 e5d6");
    SetUpBoard("4k3/8/8/8/8/2n5/P2pB3/R4K2 b - -");
    EXPECT_EQ(AllCaptures(cx.board.RootNode), "d2d1q c3e2 c3a2");
    // A rook whose lines are all empty, with enemies on h8 and a1 off its
    // lines, captures nothing; a queen there takes both along its diagonal.
    SetUpBoard("4k2r/8/8/8/3R4/8/8/r3K3 w - -");
    EXPECT_EQ(AllCaptures(cx.board.RootNode), "");
    SetUpBoard("4k2r/8/8/8/3Q4/8/8/r3K3 w - -");
    EXPECT_EQ(AllCaptures(cx.board.RootNode), "d4a1 d4h8");
}

// Positions rich in captures, promotions, en passant and castling, one with
// pieces set up on pawn records (a second white queen, a third black knight).
const char* const TreeRoots[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
    "q3knnn/1P3P2/8/2pP4/8/8/1p4p1/QQ2K2R w K c6",
    // En passant from both sides.
    "4k3/8/8/2PpP3/8/8/8/4K3 w - d6",
    "4k3/8/8/8/3pPp2/8/8/4K3 b - e3",
};

// Calls visit(node) at every position within `plies` pseudo-legal moves of
// `node`; a line ends with the capture of a king.
template <typename Visit>
void VisitTree(SearchNode& node, int plies, const Visit& visit) {
    visit(node);
    if (plies == 0) return;
    SearchNode child{};
    for (Move move : FreshMoves(node, NextMove)) {
        MakeMove(cx, node, move, child);
        UpdateCastlingRights(cx, child);
        if (child.captured->type != KingType) VisitTree(child, plies - 1, visit);
        UnmakeMove(cx, child);
    }
}

// Calls visit(node) at every position within two plies of each tree root;
// returns how many positions it visited.
template <typename Visit>
int VisitTreesOfRoots(const Visit& visit) {
    int positions = 0;
    for (const char* text : TreeRoots) {
        SetUpBoard(text);
        cx.board.RootNode.parent = nullptr;
        UpdateCastlingRights(cx, cx.board.RootNode);
        VisitTree(cx.board.RootNode, 2, [&](SearchNode& node) {
            visit(node);
            ++positions;
        });
    }
    return positions;
}

// The tactical moves among NextMove's: captures (a promotion only as the
// queen), en passant, and pawn advances to the seventh or eighth rank.
bool IsTactical(const SearchNode& node, Move move) {
    const int toByte = ToByteOf(move);
    if (toByte < 0) return false;  // an under-promotion
    const Square from = FromSquareOf(move), to = toByte;
    if (cx.board.Board[to]->colour == node.otherSide) return true;
    if (cx.board.Board[from]->type != PawnType) return false;
    if (FileOf(from) != FileOf(to)) return true;  // en passant
    return node.side == White ? to - from == 16 && to >= 0x60 : from - to == 16 && to < 0x20;
}

TEST(NextCaptureTest, GivesExactlyTheTacticalMovesOfNextMoveInTheirOrder) {
    const int positions = VisitTreesOfRoots([](SearchNode& node) {
        std::vector<Move> expected;
        for (Move m : FreshMoves(node, NextMove))
            if (IsTactical(node, m)) expected.push_back(m);
        const std::vector<Move> captures = FreshMoves(node, NextCapture);
        ASSERT_EQ(captures, expected) << "after " << MoveTextOnBoard(cx, node.lastMove()).c_str();
        EXPECT_EQ(NextCapture(cx, node), NullMove);
    });
    EXPECT_GT(positions, 5000);
}

// The moves of the side's sliders, knights and king (castling aside) as a
// walk over the squares of each line or step finds them, in the generator's
// order: pieces in list order, each piece's last step or line first, a
// line's capture before its empty squares from far to near.
std::vector<Move> WalkedPieceMoves(const SearchNode& node) {
    std::vector<Move> moves;
    for (PieceNode* piece : cx.board.PiecesOf(node.side)) {
        if (piece->type == PawnType) continue;
        const bool slides = piece->type >= BishopType && piece->type <= QueenType;
        std::vector<Move> pushed;
        for (const int32_t* d = piece->firstDirection; d <= piece->lastDirection; ++d) {
            Square t = piece->square + *d;
            while (slides && cx.board.Board[t] == cx.board.EmptyNode()) {
                pushed.push_back(MakeMoveValue(piece->square, t));
                t += *d;
            }
            if (cx.board.Board[t] == cx.board.EmptyNode() || cx.board.Board[t]->colour == node.otherSide)
                pushed.push_back(MakeMoveValue(piece->square, t));
        }
        moves.insert(moves.end(), pushed.rbegin(), pushed.rend());
    }
    return moves;
}

TEST(NextMoveTest, SlidesAndStepsComeOutAsTheWalkOverTheSquaresGivesThem) {
    const int positions = VisitTreesOfRoots([](SearchNode& node) {
        std::vector<Move> generated;
        for (Move m : FreshMoves(node, NextMove)) {
            const PieceNode* mover = cx.board.Board[FromSquareOf(m)];
            const int distance = ToByteOf(m) - FromSquareOf(m);
            const bool castles = mover->type == KingType && (distance == 2 || distance == -2);
            if (mover->type != PawnType && !castles) generated.push_back(m);
        }
        ASSERT_EQ(generated, WalkedPieceMoves(node)) << "after " << MoveTextOnBoard(cx, node.lastMove()).c_str();
    });
    EXPECT_GT(positions, 5000);
}

TEST(PushCandidateTest, TakesOnlyMovesThisPositionCanPlay) {
    SetUpBoard("4k3/6P1/8/3pP3/8/1p6/1P1B4/R3K2R w KQ d6");
    struct Case {
        const char* move;
        bool pushed;
    };
    const Case cases[] = {
        {"e5e6", true},
        {"e5d6", false},   // en passant is never taken from memory
        {"e1g1", false},   // nor castling
        {"g7g8n", false},  // nor an under-promotion
        {"g7g8r", false},
        {"g7g8", true},    // the queen promotion is a plain move
        {"b2b3", false},   // blocked
        {"b2b4", false},
        {"b2a3", false},   // a pawn capture onto an empty square
        {"b2c3", false},
        {"d2b4", true},
        {"d2a5", true},
        {"d2h6", true},
        {"d2c1", true},
        {"d2d3", false},   // a bishop does not move straight
        {"a1a8", true},
        {"a1d1", true},
        {"a1e1", false},   // own king
        {"a1f1", false},   // through the king
        {"h1h8", true},
        {"e1e3", false},
        {"e1f1", true},
        {"d5d4", false},   // not ours
        {"c3c4", false},   // nothing there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        cx.board.RootNode.pendingTop = cx.board.RootNode.pending;
        PushCandidate(cx, cx.board.RootNode, M(c.move));
        EXPECT_EQ(!cx.board.RootNode.StackEmpty(), c.pushed);
        if (!cx.board.RootNode.StackEmpty()) {
            EXPECT_EQ(cx.board.RootNode.Pop(), M(c.move));
        }
    }
    SetUpBoard("4k3/8/8/8/8/8/P7/4K3 w - -");
    PushCandidate(cx, cx.board.RootNode, M("a2a4"));
    EXPECT_EQ(cx.board.RootNode.pendingTop - cx.board.RootNode.pending, 1);
}

TEST(PushCandidateTest, NeedsToGainMoreThanTheFutilityMargin) {
    SetUpBoard("4k3/8/8/3p4/8/8/8/3RK3 w - -");
    cx.board.RootNode.futilityMargin = 0;
    PushCandidate(cx, cx.board.RootNode, M("d1d2"));  // gains 0
    EXPECT_TRUE(cx.board.RootNode.StackEmpty());
    PushCandidate(cx, cx.board.RootNode, M("d1d5"));  // takes a pawn scored 52
    EXPECT_FALSE(cx.board.RootNode.StackEmpty());
    cx.board.RootNode.pendingTop = cx.board.RootNode.pending;
    cx.board.RootNode.futilityMargin = 52;
    PushCandidate(cx, cx.board.RootNode, M("d1d5"));
    EXPECT_TRUE(cx.board.RootNode.StackEmpty());
}

TEST(PushCaptureTest, CheapestAttackerAndPawnCapturesWithTheirFallback) {
    SetUpBoard("4k3/8/8/3p4/2P1P3/8/8/3QK3 w - -");
    PushCaptureOn(cx, cx.board.RootNode, Sq("d5"));
    ASSERT_FALSE(cx.board.RootNode.StackEmpty());
    EXPECT_EQ(cx.board.RootNode.Pop(), M("c4d5"));  // the pawn, not the queen
    PushCaptureOn(cx, cx.board.RootNode, NoSquare);
    PushCaptureOn(cx, cx.board.RootNode, Sq("h8"));
    EXPECT_TRUE(cx.board.RootNode.StackEmpty());

    PushPawnCaptureOn(cx, cx.board.RootNode, Sq("d5"));
    ASSERT_FALSE(cx.board.RootNode.StackEmpty());
    EXPECT_EQ(cx.board.RootNode.Pop(), M("c4d5"));  // the pawn on the left first
    // No pawn can take: the remembered answer is offered as a candidate.
    cx.board.WhiteSide.squareMoves[Sq("a7")] = M("d1a4");
    PushPawnCaptureOn(cx, cx.board.RootNode, Sq("a7"));
    ASSERT_FALSE(cx.board.RootNode.StackEmpty());
    EXPECT_EQ(cx.board.RootNode.Pop(), M("d1a4"));
    cx.board.WhiteSide.squareMoves[Sq("a7")] = NullMove;
    PushPawnCaptureOn(cx, cx.board.RootNode, Sq("a7"));
    PushPawnCaptureOn(cx, cx.board.RootNode, NoSquare);
    EXPECT_TRUE(cx.board.RootNode.StackEmpty());
}

TEST(AttackTest, FindAttackerReturnsTheCheapestAndCanContinue) {
    SetUpBoard("4k3/8/8/3p4/4P3/8/8/3QK3 w - -");
    EXPECT_EQ(FindAttacker(cx, Sq("d5"), &cx.board.WhiteSide.head), Sq("e4"));
    EXPECT_EQ(FindAttacker(cx, Sq("d5"), cx.board.Board[Sq("e4")]), Sq("d1"));
    EXPECT_EQ(FindAttacker(cx, Sq("d5"), cx.board.Board[Sq("d1")]), NoSquare);
    EXPECT_TRUE(IsAttacked(cx, cx.board.RootNode, Sq("e4")));    // by the black pawn
    EXPECT_FALSE(IsAttacked(cx, cx.board.RootNode, Sq("d4")));
    EXPECT_FALSE(IsKingAttacked(cx, Black));
    EXPECT_FALSE(IsKingAttacked(cx, White));
}

TEST(FindThreatTest, LimitsDecideWhichTargetsCount) {
    struct Case {
        const char* text;
        const char* from;
        int limit;
        const char* target;  // "" for NoSquare
    };
    const Case cases[] = {
        // A knight on a defended rook: a cheaper piece attacks a dearer one.
        {"4k3/2p5/3r4/8/2N5/8/8/4K3 w - -", "c4", ThreatsOnPieces, "d6"},
        // A rook on a defended rook finds nothing; on an undefended one it does.
        {"4k3/2p5/3r4/8/8/8/8/3RK3 w - -", "d1", ThreatsOnPieces, ""},
        {"4k3/8/3r4/8/8/8/8/3RK3 w - -", "d1", ThreatsOnPieces, "d6"},
        // With its own class as limit a rook ignores an undefended rook.
        {"4k3/8/3r4/8/8/8/8/3RK3 w - -", "d1", ThreatsAboveOwnClass, ""},
        {"4k3/2p5/3q4/8/8/8/8/3RK3 w - -", "d1", ThreatsAboveOwnClass, "d6"},
        // Limit 11: only checks.
        {"4k3/8/3q4/8/2N5/8/8/4K3 w - -", "c4", ThreatsOnKing, ""},
        {"8/8/3k4/8/2N5/8/8/4K3 w - -", "c4", ThreatsOnPieces, "d6"},  // a check counts too
        {"8/3k4/8/8/2N5/8/8/4K3 w - -", "c4", ThreatsOnKing, ""},
        {"8/8/8/1k6/8/2N5/8/4K3 w - -", "c3", ThreatsOnKing, "b5"},
        // Pawns: the dearer of two targets, a tie to the +15 side; promotion threats.
        {"4k3/8/8/2n1r3/3P4/8/8/4K3 w - -", "d4", ThreatsOnPieces, "e5"},
        {"4k3/8/8/2n1n3/3P4/8/8/4K3 w - -", "d4", ThreatsOnPieces, "c5"},
        {"4k3/8/8/2p1p3/3P4/8/8/4K3 w - -", "d4", ThreatsOnPieces, ""},
        {"4k3/2P5/8/8/8/8/8/4K3 w - -", "c7", ThreatsOnPieces, "c8"},
        {"2r1k3/2P5/8/8/8/8/8/4K3 w - -", "c7", ThreatsOnPieces, ""},
        {"4k3/8/8/2n1r3/3P4/8/8/4K3 w - -", "d4", ThreatsOnKing, ""},
        {"8/8/8/2k5/3P4/8/8/4K3 w - -", "d4", ThreatsOnKing, "c5"},
        {"4k3/8/8/3p4/2N1R3/8/8/4K3 b - -", "d5", ThreatsOnPieces, "e4"},
        {"4k3/8/8/8/8/8/3p4/6K1 b - -", "d2", ThreatsOnPieces, "d1"},
        {"4k3/8/8/8/8/8/3p4/4K3 b - -", "d2", ThreatsOnPieces, "e1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + c.from);
        SetUpBoard(c.text);
        const Square from = Sq(c.from);
        const Square expected = *c.target ? Sq(c.target) : NoSquare;
        EXPECT_EQ(FindThreat(cx, from, cx.board.Board[from], c.limit), expected);
    }
}

TEST(FindThreatTest, APawnOnItsLastRankThreatensAsAQueen) {
    SetUpBoard("8/8/8/8/8/8/k7/4K3 w - -");
    // Described by a white pawn but standing on a8 (as right after a promotion).
    PieceNode* pawn = &cx.board.NodePool[17];
    EXPECT_EQ(pawn->kind, cx.board.WhitePawnKind());
    EXPECT_EQ(FindThreat(cx, Sq("a8"), pawn, ThreatsOnKing), Sq("a2"));
    EXPECT_EQ(FindThreat(cx, Sq("b8"), pawn, ThreatsOnKing), NoSquare);
}

}  // namespace
}  // namespace vigil
