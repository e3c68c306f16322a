// Pins, skewers and x-ray lines. Along the lines of every bishop, rook and
// queen, the squares behind the first piece met are bad for the enemy's more
// valuable pieces (they would stand pinned, skewered or exposed to a
// discovered attack) and, behind a screen in front of a rook or queen, good
// for the enemy's cheaper line pieces that could attack it once the screen
// goes.
#include <initializer_list>

#include "board/board.h"
#include "board/geometry.h"
#include "eval/eval_state.h"
#include "eval/passes.h"
#include "eval/table_terms.h"

namespace vigil {

namespace {

// The first square from `from` along `step` that is not empty: a piece, or
// the border when the line leaves the board.
Square FirstOccupied(EvalContext& cx, Square from, int step) {
    Square x = from + step;
    while (cx.board.Board[x] == cx.board.EmptyNode()) x += step;
    return x;
}

bool CanAttack(const PieceNode* piece, Square from, Square target) {
    return (AttackBits(target - from) & piece->attackBit) != 0;
}

// Pawn-attack flags of BoardFlags seen from colour `c`.
uint16_t OwnPawnAttacks(int c) { return c > 0 ? BoardFlag::WhitePawnAttacks : BoardFlag::BlackPawnAttacks; }
uint16_t EnemyPawnAttacks(int c) { return c > 0 ? BoardFlag::BlackPawnAttacks : BoardFlag::WhitePawnAttacks; }

// The weight of screen `screen` on `x` in front of a line piece of colour c
// when looking for targets behind it; 0 when the line is not worth it.
int32_t TargetScreenWeight(EvalContext& cx, const PieceNode* screen, Square x, int c) {
    const uint16_t flags = cx.eval.BoardFlags[x];
    if (screen->type == PawnType) {
        if (screen->colour == c) return 0;
        const bool heldByPawn = flags & EnemyPawnAttacks(c);
        return heldByPawn && !(flags & OwnPawnAttacks(c)) ? 0 : 6;
    }
    if (screen->colour == c) return 21;
    return flags & EnemyPawnAttacks(c) ? 5 : 16;
}

// The weight of screen `screen` on `x` in front of a rook or queen of colour
// c when looking for enemy attackers behind it; 0 when not worth it.
int32_t AttackerScreenWeight(EvalContext& cx, const PieceNode* screen, Square x, int c) {
    const uint16_t flags = cx.eval.BoardFlags[x];
    if (screen->type == PawnType) {
        if (screen->colour != c) return 0;
        const bool heldByPawn = flags & OwnPawnAttacks(c);
        return heldByPawn && !(flags & EnemyPawnAttacks(c)) ? 0 : 6;
    }
    if (screen->colour != c) return 21;
    return flags & OwnPawnAttacks(c) ? 5 : 16;
}

// Targets behind a screen along the piece's own lines. Returns the weight
// carried by enemy pieces already standing on such squares.
int32_t ScoreTargetsBehindScreens(EvalContext& cx, const PieceNode* piece) {
    const int c = piece->colour;
    const int type = piece->type;
    const Square from = piece->square;
    int32_t carried = 0;
    for (const int32_t* direction = piece->firstDirection; direction <= piece->lastDirection; ++direction) {
        const int step = *direction;
        const Square x = FirstOccupied(cx, from, step);
        const PieceNode* screen = cx.board.Board[x];
        if (screen->colour == 0 || CanAttack(screen, x, from)) continue;
        const int32_t weight = TargetScreenWeight(cx, screen, x, c);
        if (weight == 0) continue;
        // A queen's line only exposes the enemy king, and only through an
        // own piece (a discovered attack).
        const int lastType = type == QueenType && screen->colour != c ? type : KingType;
        for (Square y = x + step; IsOnBoard(y); y += step) {
            for (int targetType = type + 1; targetType <= lastType; ++targetType) {
                PieceKind* kind = cx.board.KindOf(targetType, -c);
                AddToEntry(kind->squareTable[y], -weight);
                if (cx.board.Board[y]->kind == kind) carried += weight;
            }
            const PieceNode* occupant = cx.board.Board[y];
            if (occupant->colour == c || (occupant->colour == -c && occupant->type <= type)) break;
        }
    }
    return carried;
}

// Cheaper enemy line pieces behind a screen in front of a rook (diagonals)
// or a queen (all lines). Returns the weight carried by enemy pieces
// already standing on such squares.
int32_t ScoreAttackersBehindScreens(EvalContext& cx, const PieceNode* piece) {
    const int c = piece->colour;
    const int type = piece->type;
    const Square from = piece->square;
    const int firstDirection = type == RookType ? 4 : 0;
    int32_t carried = 0;
    for (int i = firstDirection; i < 8; ++i) {
        const int step = Directions[i];
        const Square x = FirstOccupied(cx, from, step);
        const PieceNode* screen = cx.board.Board[x];
        if (screen->colour == 0) continue;
        const int32_t weight = AttackerScreenWeight(cx, screen, x, c);
        if (weight == 0) continue;
        for (Square y = x + step; IsOnBoard(y); y += step) {
            if (!CanAttack(screen, x, y)) {
                for (int attackerType = PawnType; attackerType < type; ++attackerType) {
                    PieceKind* kind = cx.board.KindOf(attackerType, -c);
                    if (!(AttackBits(from - y) & kind->attackBit)) continue;
                    AddToEntry(kind->squareTable[y], weight);
                    if (cx.board.Board[y]->kind == kind) carried += weight;
                }
            }
            const PieceNode* occupant = cx.board.Board[y];
            if (occupant->colour == c || (occupant->colour == -c && !CanAttack(occupant, y, from))) break;
        }
    }
    return carried;
}

}  // namespace

int32_t ScoreLineTargets(EvalContext& cx) {
    int32_t sum = 0;
    for (int colour : {White, Black}) {
        for (PieceNode* piece : cx.board.PiecesOf(colour)) {
            if (piece->type < BishopType || piece->type > QueenType) continue;
            // Targets count against the enemy, attackers for it.
            sum += colour * ScoreTargetsBehindScreens(cx, piece);
            if (piece->type >= RookType) sum -= colour * ScoreAttackersBehindScreens(cx, piece);
        }
    }
    return sum / 2;
}

}  // namespace vigil
