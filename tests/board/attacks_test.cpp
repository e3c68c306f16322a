// The attack tests answer from the occupancy sets; here they must agree, in
// every position of random games from rich positions, with plain walks of
// the piece lists and the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "board/geometry.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/move_text.h"
#include "support/board_helpers.h"
#include "support/test_context.h"

namespace vigil {
namespace {

using testing_support::FreshMoves;
using testing_support::SetUpBoard;
using testing_support::SquareName;

// The walks ------------------------------------------------------------------

bool WalkPathIsClear(Square from, Square to) {
    const int step = RayStep(to - from);
    for (Square s = from + step; s != to; s += step)
        if (cx.board.Board[s] != cx.board.EmptyNode()) return false;
    return true;
}

Square WalkFindAttacker(Square target, const PieceNode* start) {
    for (const PieceNode* n = start->next; n != cx.board.EmptyNode(); n = n->next) {
        const int d = target - n->square;
        if ((AttackBits(d) & n->attackBit) == 0) continue;
        if ((n->attackBit & (2 | 4 | 8)) == 0 || WalkPathIsClear(n->square, target)) return n->square;
    }
    return NoSquare;
}

// A pawn below its last rank, read from the two squares it attacks: the
// dearer enemy piece there that counts at the limit (only the king for
// ThreatsOnKing, else any piece but a pawn), the +15 / -15 side on a tie;
// else a free step onto its last rank.
Square WalkPawnThreat(Square square, const PieceNode* pawn, int limit) {
    const int forward = 16 * pawn->colour;
    Square best = NoSquare;
    for (Square t : {square + 15 * pawn->colour, square + 17 * pawn->colour}) {
        const PieceNode* victim = cx.board.Board[t];
        const bool counts = victim->colour == -pawn->colour &&
                            (limit == ThreatsOnKing ? victim->type == KingType : victim->type != PawnType);
        if (counts && (best == NoSquare || victim->baseValue > cx.board.Board[best]->baseValue)) best = t;
    }
    if (best != NoSquare) return best;
    const bool lastStep = pawn->colour > 0 ? square >= 0x60 : square < 0x20;
    return lastStep && cx.board.Board[square + forward] == cx.board.EmptyNode() ? square + forward : NoSquare;
}

Square WalkFindThreat(Square square, const PieceNode* piece, int limit) {
    // A pawn on its last rank acts as a queen.
    const bool onLastRank = piece->code == WhitePawnCode ? square >= 0x70 : square < 0x10;
    if (piece->type == PawnType && !onLastRank) return WalkPawnThreat(square, piece, limit);
    if (piece->type == PawnType) piece = &cx.board.NodePool[piece->colour > 0 ? 31 : 1];
    if (limit == ThreatsAboveOwnClass) limit = piece->pieceClass;
    for (const PieceNode* enemy = piece->enemyKing; enemy->pieceClass > limit; enemy = enemy->prev) {
        const Square target = enemy->square;
        if ((AttackBits(target - square) & piece->attackBit) == 0 || !WalkPathIsClear(square, target)) continue;
        if (piece->pieceClass < enemy->pieceClass) return target;
        if (WalkFindAttacker(target, &cx.board.SideInfoOf(enemy->colour)->head) == NoSquare) return target;
    }
    return NoSquare;
}

// The comparison ---------------------------------------------------------------

std::string SquareText(Square s) { return IsOnBoard(s) ? SquareName(s) : "off-board " + std::to_string(s); }

// The first disagreement between the attack tests and the walks in the
// current position, or "". Every square (and NoSquare) as target of each
// colour, from the head and after each node of the list; IsAttacked and
// IsKingAttacked; FindThreat at every limit of whatever stands on each
// square, and of each moving piece from the square each of `moves` reaches.
std::string FirstDisagreement(const SearchNode& node, const std::vector<Move>& moves) {
    std::vector<Square> targets{NoSquare};
    for (Square s = 0; s < 128; ++s)
        if (IsOnBoard(s)) targets.push_back(s);
    for (Square target : targets) {
        for (int colour : {White, Black}) {
            std::vector<const PieceNode*> starts{&cx.board.SideInfoOf(colour)->head};
            for (const PieceNode* n : cx.board.PiecesOf(colour)) starts.push_back(n);
            for (const PieceNode* start : starts) {
                const std::string what = "(" + SquareText(target) + ") of colour " + std::to_string(colour) +
                                         " after " +
                                         (start->colour == 0 ? std::string("the head") : SquareText(start->square));
                const Square fast = FindAttacker(cx, target, start), walked = WalkFindAttacker(target, start);
                if (fast != walked)
                    return "FindAttacker" + what + ": " + SquareText(fast) + ", walked " + SquareText(walked);
                // AttackerList: every attacker after the start, each walk
                // going on after the attacker found before.
                AttackerList list(cx, target, start);
                for (Square next = walked; next != NoSquare; next = WalkFindAttacker(target, cx.board.Board[next]))
                    if (list.Next() != next) return "AttackerList" + what + " at " + SquareText(next);
                if (list.Next() != NoSquare || list.Next() != NoSquare) return "AttackerList" + what + " at the end";
            }
        }
        const bool walked = WalkFindAttacker(target, &node.sideInfo->opponent->head) != NoSquare;
        if (IsAttacked(cx, node, target) != walked) return "IsAttacked(cx, " + SquareText(target) + ")";
    }
    for (int colour : {White, Black})
        if (IsKingAttacked(cx, colour) != (WalkFindAttacker(cx.board.KingNodeOf(colour)->square, &cx.board.SideInfoOf(-colour)->head) != NoSquare))
            return "IsKingAttacked(cx, " + std::to_string(colour) + ")";
    std::vector<std::pair<Square, const PieceNode*>> threats;
    for (Square s = 0; s < 128; ++s)
        if (IsOnBoard(s)) threats.emplace_back(s, cx.board.Board[s]);
    for (Move m : moves) threats.emplace_back(ToSquareOf(m), cx.board.Board[FromSquareOf(m)]);
    for (const auto& [square, piece] : threats) {
        for (int limit : {ThreatsAboveOwnClass, ThreatsOnPieces, ThreatsOnKing}) {
            const Square fast = FindThreat(cx, square, piece, limit), walked = WalkFindThreat(square, piece, limit);
            if (fast != walked)
                return std::string("FindThreat of ") + static_cast<char>(piece->letter) + " from " + SquareText(square) +
                       " at limit " + std::to_string(limit) + ": " + SquareText(fast) + ", walked " + SquareText(walked);
        }
    }
    return {};
}

TEST(AttackSetsTest, AgreeWithTheListWalksThroughoutRandomGames) {
    // Positions with every kind of move near: castling both ways, en passant,
    // promotions and under-promotions with and without capture, long lines,
    // many pieces of a kind on pawn nodes, and the bare kings of an ending.
    const char* const roots[] = {
        nullptr,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6",
        "n1n1k3/PPPP4/8/8/8/8/1p4pp/R3K1N1 b Q -",
        "4k3/8/8/2Q1B3/8/1Q1BNN2/8/4K3 w - -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    };
    std::mt19937 random(17);
    constexpr int GamesPerRoot = 4, MaxPlies = 80;
    std::vector<SearchNode> line(MaxPlies + 1);
    int positions = 0;
    for (const char* root : roots) {
        for (int game = 0; game < GamesPerRoot; ++game) {
            SetUpBoard(root);
            SearchNode* node = &cx.board.RootNode;
            int plies = 0;
            for (; plies < MaxPlies; ++plies) {
                SearchNode scratch = *node;
                std::vector<Move> moves = FreshMoves(scratch, NextMove);
                const std::string fault = FirstDisagreement(*node, moves);
                ++positions;
                ASSERT_EQ(fault, "") << (root ? root : "start position") << ", game " << game << ", ply " << plies;
                // A random legal move that does not end the line.
                std::shuffle(moves.begin(), moves.end(), random);
                SearchNode& child = line[plies];
                bool played = false;
                for (Move m : moves) {
                    MakeMove(cx, *node, m, child);
                    if (child.captured->type != KingType && (child.lineFlags & LineFlag::Decided) == 0 &&
                        !IsKingAttacked(cx, node->side)) {
                        played = true;
                        break;
                    }
                    UnmakeMove(cx, child);
                }
                if (!played) break;
                node = &child;
            }
            while (plies-- > 0) UnmakeMove(cx, line[plies]);
            EXPECT_EQ(BoardIsOk(cx), "");
        }
    }
    EXPECT_GT(positions, 1000);
}

}  // namespace
}  // namespace vigil
