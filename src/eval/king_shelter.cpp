// King shelter: pawn-shield terms around the square on which a king's safety
// is judged. White's and black's are mirror images along the ranks.
#include <cstdlib>

#include "board/board.h"
#include "board/geometry.h"
#include "eval/eval_state.h"
#include "eval/passes.h"

namespace vigil {

namespace {

// Enemy pawn next to a missing shield pawn, and the missing pawn's square.
constexpr int16_t OpenShieldTerm = 41;
constexpr int16_t ClosedShieldTerm = 10;
constexpr int16_t ShieldPawnTerm = 31;

void Add(int16_t& entry, int32_t value) { entry = static_cast<int16_t>(entry + value); }

// The pawn table entry of `colour` at `square`.
int16_t& PawnEntry(EvalContext& cx, int colour, Square square) { return cx.board.SquareTableBlockOf(PawnType)[square + (colour > 0 ? 0 : 8)]; }
int16_t& BishopEntry(EvalContext& cx, int colour, Square square) {
    return cx.board.SquareTableBlockOf(BishopType)[square + (colour > 0 ? 0 : 8)];
}

bool HoldsKind(EvalContext& cx, Square square, const PieceKind* kind) { return cx.board.Board[square]->kind == kind; }

// Mirrors a rank-relative quantity for the colour: the forward step and the
// BoardFlags bits of the colour's own and the enemy's pawns.
struct ShelterSide {
    int colour;
    int forward;                 // +16 for white, -16 for black
    uint16_t enemyPawnAttacks;   // BoardFlags bit of an enemy pawn attacking
    uint16_t ownPawnAttacks;
    uint16_t ownPawnStands;
    Square home;
};

ShelterSide SideOf(EvalContext& cx, int colour) {
    if (colour > 0)
        return {White, 16, BoardFlag::BlackPawnAttacks, BoardFlag::WhitePawnAttacks, BoardFlag::WhitePawn,
                cx.eval.WhiteKingHome};
    return {Black, -16, BoardFlag::WhitePawnAttacks, BoardFlag::BlackPawnAttacks, BoardFlag::BlackPawn,
            cx.eval.BlackKingHome};
}

// For one neighbour: the own shield square `beside` (s - 1 or s + 1)
// and the enemy's approach square diagonally in front of s on that side.
void ShieldNeighbour(EvalContext& cx, const ShelterSide& side, Square beside, Square approach) {
    const PieceKind* ownPawn = cx.board.KindOf(PawnType, side.colour);
    const PieceKind* enemyPawn = cx.board.KindOf(PawnType, -side.colour);
    bool shielded = HoldsKind(cx, beside, ownPawn) || (cx.eval.BoardFlags[approach] & BoardFlag::Centre) != 0;
    int16_t term = shielded ? ClosedShieldTerm : OpenShieldTerm;
    Add(PawnEntry(cx, -side.colour, approach), term);
    if (!shielded && HoldsKind(cx, approach, enemyPawn)) Add(PawnEntry(cx, side.colour, beside), ShieldPawnTerm);
}

// The support squares behind s (file - 1 and file + 1), of which
// those holding own pawns are preferred, the lower file when both do.
void SupportSquares(EvalContext& cx, const ShelterSide& side, Square square, int16_t value) {
    const PieceKind* ownPawn = cx.board.KindOf(PawnType, side.colour);
    Square left = square - side.forward - 1;
    Square right = square - side.forward + 1;
    bool leftOn = IsOnBoard(left), rightOn = IsOnBoard(right);
    bool leftPawn = leftOn && HoldsKind(cx, left, ownPawn);
    bool rightPawn = rightOn && HoldsKind(cx, right, ownPawn);
    if (leftOn && (leftPawn || !rightPawn)) Add(PawnEntry(cx, side.colour, left), value);
    if (rightOn && !leftPawn) Add(PawnEntry(cx, side.colour, right), value);
}

void KingShelter(EvalContext& cx, int colour, Square square) {
    const ShelterSide side = SideOf(cx, colour);
    assert(side.home != NoSquare && KingDistance(square - side.home) <= 2);
    const int file = FileOf(square);
    const int relativeRank = colour > 0 ? RankOf(square) : 7 - RankOf(square);
    const Square king = cx.board.KingNodeOf(colour)->square;
    // 1. Weight: nearer squares 5, the outer ring 8.
    const int16_t value = KingDistance(square - side.home) <= 1 ? 5 : 8;
    // 2. Shield squares, unless two files to the side of the home.
    if (std::abs(file - FileOf(side.home)) != 2) {
        if ((cx.eval.BoardFlags[square] & side.enemyPawnAttacks) == 0) Add(PawnEntry(cx, colour, square), value);
        if (relativeRank <= 2 && IsMiddlegame(cx.board) && cx.eval.QueensOn) {
            if (file > 0 && king != square - 1) ShieldNeighbour(cx, side, square - 1, square + side.forward - 1);
            bool homeJustRight = FileOf(side.home) == file + 1 && file != 6;
            if (file < 7 && king != square + 1 && !homeJustRight)
                ShieldNeighbour(cx, side, square + 1, square + side.forward + 1);
        }
    }
    // 3. Support squares and bishops behind shield pawns, from the third rank on.
    if (relativeRank >= 2) {
        SupportSquares(cx, side, square, value);
        if ((cx.eval.BoardFlags[square] & (side.ownPawnAttacks | side.ownPawnStands)) == 0) {
            if (file > 0) Add(BishopEntry(cx, colour, square - side.forward - 1), value - 3);
            if (file < 7) Add(BishopEntry(cx, colour, square - side.forward + 1), value - 3);
        }
    }
}

}  // namespace

void WhiteKingShelter(EvalContext& cx, Square square) { KingShelter(cx, White, square); }
void BlackKingShelter(EvalContext& cx, Square square) { KingShelter(cx, Black, square); }

}  // namespace vigil
