// Colour symmetry: a position and its colour-mirrored twin (ranks flipped,
// colours and side to move exchanged) must give mirrored tables, values,
// flags and node scores, and the negated score.
//
// Where the evaluation is not symmetric by construction it is left so, and the
// cases are kept out of the comparison here:
// - King tables whose target is not e5 (endgames only). Closeness measures
//   the distance to a 2 x 2 block with the target as its upper right square,
//   so a block mirrored along the ranks is the block of the mirrored target
//   one rank up, not of the mirrored target. White's target sits one rank
//   above the pawn centre and black's one below it, which compensates only
//   when the pawn centre rank p (rounded up from 8 x white pawns / pawns, at
//   most 7) satisfies p(mirror) = 8 - p: not when the division has a
//   remainder, and not with pawns of one colour only. A target on the enemy
//   king (pawnless endings) is off by the same rank. King tables are compared
//   only when both targets are e5 in both positions.
#include <cstring>
#include <map>
#include <string>

#include "board/board.h"
#include "board/move_generation.h"
#include "eval/eval_state.h"
#include "eval_fixture.h"
#include "game/host_moves.h"
#include "game/position.h"
#include "support/test_context.h"

namespace vigil::testing {
namespace {

std::string MirrorText(const std::string& text) {
    std::string board = text.substr(0, text.find(' '));
    std::string rest = text.substr(board.size());
    std::string mirrored;
    size_t end = board.size();
    while (true) {
        size_t slash = board.rfind('/', end - 1);
        size_t start = slash == std::string::npos ? 0 : slash + 1;
        if (!mirrored.empty()) mirrored += '/';
        mirrored += board.substr(start, end - start);
        if (slash == std::string::npos) break;
        end = slash;
    }
    for (char& c : mirrored) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // Side letter (the first letter after the board), castling letters and
    // the en-passant rank.
    for (size_t i = 0; i < rest.size(); ++i) {
        char& c = rest[i];
        if (i == 1) c = c == 'W' ? 'B' : c == 'B' ? 'W' : c == 'w' ? 'b' : 'w';
        else if (c == 'K' || c == 'Q') c = static_cast<char>(c - 'A' + 'a');
        else if (c == 'k' || c == 'q') c = static_cast<char>(c - 'a' + 'A');
        else if (c >= '1' && c <= '8') c = static_cast<char>('1' + '8' - c);
    }
    return mirrored + rest;
}

struct Snapshot {
    int32_t score;
    int16_t tables[6][128];
    int16_t pawnTables[2][128];  // [side index]
    uint8_t squareFlags[2][128];
    int32_t values[13];
    std::map<std::pair<int, Square>, std::pair<int, int32_t>> nodes;  // (colour, square) -> (type, score)
    Square homes[2];
    Square targets[2];
    bool active[2];
    int32_t weights[2];
    const int32_t* passedTable;
    int32_t castlingBonus, openBonus, halfOpenBonus, reevaluate;
};

Snapshot Take(const std::string& text) {
    EXPECT_EQ(SetPosition(cx, text.c_str()), 0) << text;
    Snapshot snap;
    snap.score = FullEvaluation(cx, cx.board.RootNode.lineFlags);
    std::memcpy(snap.tables, cx.board.SquareTableBlocks, sizeof snap.tables);
    for (int colour : {White, Black}) {
        std::memcpy(snap.pawnTables[SideIndex(colour)], cx.board.SideInfoOf(colour)->pawnTables, sizeof snap.pawnTables[0]);
        std::memcpy(snap.squareFlags[SideIndex(colour)], cx.board.SideInfoOf(colour)->squareFlags, sizeof snap.squareFlags[0]);
        for (PieceNode* node : cx.board.PiecesOf(colour)) snap.nodes[{colour, node->square}] = {node->type, node->score};
    }
    for (int code = 0; code < 13; ++code) snap.values[code] = cx.board.KindByCode[code].currentValue;
    snap.homes[0] = cx.eval.WhiteKingHome;
    snap.homes[1] = cx.eval.BlackKingHome;
    snap.targets[0] = cx.eval.WhiteKingTarget;
    snap.targets[1] = cx.eval.BlackKingTarget;
    snap.active[0] = cx.eval.WhiteKingActive;
    snap.active[1] = cx.eval.BlackKingActive;
    snap.weights[0] = cx.eval.WhiteKingWeight;
    snap.weights[1] = cx.eval.BlackKingWeight;
    snap.passedTable = cx.eval.PassedPawnTable;
    snap.castlingBonus = cx.board.CastlingBonus;
    snap.openBonus = cx.board.OpenFileBonus;
    snap.halfOpenBonus = cx.board.HalfOpenFileBonus;
    snap.reevaluate = cx.board.RootNode.lineFlags & LineFlag::KingMoveReevaluates;
    return snap;
}

Square MirrorHome(Square home) { return home == NoSquare ? NoSquare : MirrorSquare(home); }

const char* const TypeNames[6] = {"pawn", "knight", "bishop", "rook", "queen", "king"};

bool CentredKingTargets(const Snapshot& snap) { return snap.targets[0] == SqE5 && snap.targets[1] == SqE5; }

void ExpectMirrored(const Snapshot& a, const Snapshot& b) {
    const bool kingTablesComparable = CentredKingTargets(a) && CentredKingTargets(b);
    if (kingTablesComparable) {
        EXPECT_EQ(a.score, -b.score);
    }
    for (int t = 0; t < 6; ++t) {
        if (t == KingType - PawnType && !kingTablesComparable) continue;
        for (Square s = 0; s < 128; ++s) {
            if (!IsOnBoard(s)) continue;
            Square m = MirrorSquare(s);
            EXPECT_EQ(a.tables[t][s], b.tables[t][m + 8]) << "white " << TypeNames[t] << " " << SquareName(s);
            EXPECT_EQ(a.tables[t][s + 8], b.tables[t][m]) << "black " << TypeNames[t] << " " << SquareName(s);
        }
    }
    for (int side = 0; side < 2; ++side) {
        for (Square s = 0; s < 128; ++s) {
            if (!IsOnBoard(s)) continue;
            Square m = MirrorSquare(s);
            EXPECT_EQ(a.pawnTables[side][s], b.pawnTables[1 - side][m]) << "push " << side << " " << SquareName(s);
            EXPECT_EQ(a.pawnTables[side][s + 8], b.pawnTables[1 - side][m + 8])
                << "capture " << side << " " << SquareName(s);
            EXPECT_EQ(a.squareFlags[side][s], b.squareFlags[1 - side][m]) << "flags " << side << " " << SquareName(s);
        }
    }
    for (int code = 0; code < 13; ++code) EXPECT_EQ(a.values[code], b.values[12 - code]) << "kind " << code;
    for (const auto& [key, node] : a.nodes) {
        if (node.first == KingType && !kingTablesComparable) continue;
        auto it = b.nodes.find({-key.first, MirrorSquare(key.second)});
        ASSERT_NE(it, b.nodes.end());
        EXPECT_EQ(node, it->second) << "node on " << SquareName(key.second);
    }
    EXPECT_EQ(a.homes[0], MirrorHome(b.homes[1]));
    EXPECT_EQ(a.homes[1], MirrorHome(b.homes[0]));
    EXPECT_EQ(a.active[0], b.active[1]);
    EXPECT_EQ(a.active[1], b.active[0]);
    EXPECT_EQ(a.weights[0], b.weights[1]);
    EXPECT_EQ(a.weights[1], b.weights[0]);
    EXPECT_EQ(a.passedTable, b.passedTable);
    EXPECT_EQ(a.castlingBonus, b.castlingBonus);
    EXPECT_EQ(a.openBonus, b.openBonus);
    EXPECT_EQ(a.halfOpenBonus, b.halfOpenBonus);
    EXPECT_EQ(a.reevaluate, b.reevaluate);
}

class SymmetryTest : public EvalTest {};

TEST_F(SymmetryTest, MirrorTextFlipsRanksColoursAndSide) {
    EXPECT_EQ(MirrorText("4k3/8/8/3pP3/8/8/8/R3K3 W Qk d6"), "r3k3/8/8/8/3Pp3/8/8/4K3 B qK d3");
}

TEST_F(SymmetryTest, MirroredPositionsGiveMirroredEvaluations) {
    const char* const positions[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq -",
        "r1bqk2r/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQK2R W KQkq -",
        "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP4/1PN1PN2/PB1Q1PPP/2KR1B1R W - -",
        "2kr3r/ppp2ppp/2n1b3/2b1p3/4P3/2N2N2/PPP1BPPP/R1B2RK1 B - -",
        "r4rk1/1b3ppp/pq2p3/1p1nP3/3N4/P1N5/1P3PPP/R2Q1RK1 W - -",
        "6k1/5ppp/8/3R4/8/8/5PPP/3r2K1 W - -",
        "8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 W - -",
        "4k3/8/8/3b4/8/8/3P4/2B1K3 W - -",
        "4k3/4p3/8/8/8/8/8/1N2K3 W - -",
        "4k3/8/8/8/8/8/8/R3K3 B - -",
        "3q2k1/5pp1/7p/8/8/7P/5PP1/3Q2K1 W - -",
    };
    for (const char* text : positions) {
        SCOPED_TRACE(text);
        Snapshot original = Take(text);
        Snapshot mirrored = Take(MirrorText(text));
        ExpectMirrored(original, mirrored);
    }
}

// The position text of the game position on the board.
std::string CurrentText() { return WritePositionText(cx, cx.board.RootNode).c_str(); }

// Plays one legal move chosen by `random` in the game position; false when
// there is none.
bool PlayRandomMove(uint32_t& random) {
    SearchNode scratch = cx.board.RootNode;
    scratch.pendingTop = scratch.pending;
    scratch.genCursor = &scratch.sideInfo->head;
    scratch.nodeFlags &= ~NodeFlag::ThreatKnown;
    Move moves[256];
    int count = 0;
    for (Move m = NextMove(cx, scratch); m != NullMove && count < 256; m = NextMove(cx, scratch)) moves[count++] = m;
    if (count == 0) return false;
    random = random * 1664525u + 1013904223u;
    int first = static_cast<int>((random >> 8) % static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i)
        if (PlayGameMove(cx, moves[(first + i) % count]) == 0) return true;
    return false;
}

TEST_F(SymmetryTest, PositionsFromRandomGamesGiveMirroredEvaluations) {
    const char* const starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq -",
        "r3k2r/pp2qppp/2n1b3/8/8/2N1B3/PP2QPPP/R3K2R W KQkq -",
        "2r3k1/p4ppp/1n6/8/8/1N6/P4PPP/2R3K1 W - -",
        "4k3/pp1n1ppp/8/8/8/8/PP1B1PPP/4K3 W - -",
        "4k3/pppp1ppp/8/8/8/8/PPPP1PPP/4K3 W - -",
    };
    int compared = 0;
    for (uint32_t game = 1; game <= 15; ++game) {
        uint32_t random = game * 2654435761u;
        Load(starts[game % 5]);
        for (int ply = 1; ply <= 90; ++ply) {
            if (!PlayRandomMove(random)) break;
            if (ply % 5 != 0) continue;
            const std::string text = CurrentText();
            SCOPED_TRACE(text);
            Snapshot original = Take(text);
            Snapshot mirrored = Take(MirrorText(text));
            ExpectMirrored(original, mirrored);
            ++compared;
            // Back to the game position for the next move.
            ASSERT_EQ(SetPosition(cx, text.c_str()), 0);
            if (::testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace vigil::testing
