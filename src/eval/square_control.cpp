// Square control and mobility. Every square gets a small value per colour
// (how much reaching it is worth: a lot near the enemy king, little where
// enemy pawns cover it), and the knight, bishop, rook and queen tables get
// the sum of the values that a piece would see from each square.
#include "board/attacks.h"
#include "board/board.h"
#include "board/geometry.h"
#include "eval/eval_state.h"
#include "eval/passes.h"
#include "eval/table_terms.h"

namespace vigil {

namespace {

constexpr int32_t StartControl = 3;

int32_t& WhiteControl(EvalContext& cx, Square s) { return cx.eval.ControlValue[s]; }
int32_t& BlackControl(EvalContext& cx, Square s) { return cx.eval.ControlValue[s + 8]; }

bool IsMinorOf(const PieceNode* node, int colour) {
    return node->colour == colour && (node->type == KnightType || node->type == BishopType);
}

bool MiddlegameWithQueens(EvalContext& cx) { return cx.eval.QueensOn && IsMiddlegame(cx.board); }

// The flag bits that describe one colour's pawns and protected minors.
struct ColourBits {
    uint16_t ownPawnAttacks, enemyPawnAttacks, ownPawn, ownProtectedMinor;
};
constexpr ColourBits WhiteBits{BoardFlag::WhitePawnAttacks, BoardFlag::BlackPawnAttacks, BoardFlag::WhitePawn,
                               BoardFlag::WhiteProtectedMinor};
constexpr ColourBits BlackBits{BoardFlag::BlackPawnAttacks, BoardFlag::WhitePawnAttacks, BoardFlag::BlackPawn,
                               BoardFlag::BlackProtectedMinor};

// Whether square `s` (flag word `flags`) counts as part of the zone of the
// king of `colour` whose shelter is judged on `home`. A home of NoSquare is
// far from every square, so only the uncastled-king square can count then.
bool InKingZone(EvalContext& cx, Square s, uint16_t flags, int colour, Square home) {
    const ColourBits& bits = colour > 0 ? WhiteBits : BlackBits;
    if ((flags & bits.ownPawnAttacks) && !(flags & (bits.enemyPawnAttacks | bits.ownProtectedMinor))) return false;
    const int distance = KingDistance(s - home);
    if (distance <= 1) return true;
    if (distance == 2 && (flags & (bits.ownPawn | bits.ownProtectedMinor))) return true;
    const Square kingStart = colour > 0 ? SqE1 : SqE8;
    return s == kingStart && cx.board.KingNodeOf(colour)->square == kingStart && home != kingStart;
}

// The king's own square, or a square the uncastled king would castle across
// or onto toward its home.
bool IsKingOrCastlingSquare(EvalContext& cx, Square s, int colour, Square home) {
    const Square king = cx.board.KingNodeOf(colour)->square;
    if (s == king) return true;
    const Square e = colour > 0 ? SqE1 : SqE8;
    if (king != e) return false;
    if (home == e + 2) return s == e + 1 || s == e + 2;
    if (home == e - 3) return s == e - 1 || s == e - 2 || s == e - 3;
    return false;
}

// The type of the cheapest defender of `s` among `colour`'s pieces (the
// piece standing on it counts when it is not a pawn); 0 when there is none.
int CheapestDefenderType(EvalContext& cx, Square s, int colour) {
    const Square attacker = FindAttacker(cx, s, &cx.board.SideInfoOf(colour)->head);
    int type = attacker == NoSquare ? 0 : cx.board.Board[attacker]->type;
    const PieceNode* occupant = cx.board.Board[s];
    if (occupant->colour == colour && occupant->type != PawnType && (type == 0 || occupant->type < type))
        type = occupant->type;
    return type;
}

// What a square in the zone of `colour`'s king is worth to the other colour.
int32_t KingZoneRaise(EvalContext& cx, Square s, int colour, Square home) {
    int32_t raise;
    if (MiddlegameWithQueens(cx)) {
        if (IsKingOrCastlingSquare(cx, s, colour, home)) {
            raise = 34;
        } else {
            const int defender = CheapestDefenderType(cx, s, colour);
            raise = defender != 0 && defender < QueenType ? 8 : 14;
        }
    } else {
        raise = 5;
    }
    // A square with an own piece behind it, seen from the enemy's side.
    const int backRank = colour > 0 ? 7 : 0;
    if (RankOf(s) != backRank && cx.board.Board[s + 16 * colour]->colour == colour) raise -= MiddlegameWithQueens(cx) ? 5 : 2;
    return raise;
}

// Steps 1-7 of the control values for one square.
void GradeSquare(EvalContext& cx, Square s) {
    const PieceNode* occupant = cx.board.Board[s];
    int32_t white = StartControl;
    int32_t black = StartControl;
    uint16_t flags = 0;

    // 1. White pawns attacking the square.
    if (RankOf(s) >= 2 && (HasWhitePawn(cx, s - 15) || HasWhitePawn(cx, s - 17))) {
        cx.board.WhiteSide.squareFlags[s] |= SquareFlag::PawnProtected;
        black = 1;
        flags = BoardFlag::WhitePawnAttacks;
        if (IsMinorOf(occupant, White)) flags |= BoardFlag::WhiteProtectedMinor;
    }
    // 2. Black pawns attacking it: white's protection no longer holds.
    if (RankOf(s) <= 5 && (HasBlackPawn(cx, s + 15) || HasBlackPawn(cx, s + 17))) {
        flags |= BoardFlag::BlackPawnAttacks;
        white = 1;
        if (!(flags & BoardFlag::WhitePawnAttacks)) {
            cx.board.BlackSide.squareFlags[s] |= SquareFlag::PawnProtected;
            if (IsMinorOf(occupant, Black)) flags |= BoardFlag::BlackProtectedMinor;
        }
        cx.board.WhiteSide.squareFlags[s] &= static_cast<uint8_t>(~SquareFlag::PawnProtected);
        flags &= static_cast<uint16_t>(~BoardFlag::WhiteProtectedMinor);
    }
    // 3. What stands on the square.
    if (occupant->code == WhitePawnCode) {
        flags |= BoardFlag::WhitePawn;
        white = !(flags & BoardFlag::BlackPawnAttacks) && cx.board.Board[s + 16] != cx.board.EmptyNode() ? -2 : 0;
    } else if (occupant->code == BlackPawnCode) {
        flags |= BoardFlag::BlackPawn;
        black = !(flags & BoardFlag::WhitePawnAttacks) && cx.board.Board[s - 16] != cx.board.EmptyNode() ? -2 : 0;
    } else if (occupant->colour == White) {
        white -= 2;
    } else if (occupant->colour == Black) {
        black -= 2;
    }
    // 4. The centre in the middlegame.
    if (IsMiddlegame(cx.board) && IsCentreSquare(s)) {
        flags |= BoardFlag::Centre;
        const uint16_t pawnBits = BoardFlag::WhitePawnAttacks | BoardFlag::BlackPawnAttacks;
        if (!(flags & (pawnBits | BoardFlag::WhitePawn))) white += 2;
        if (!(flags & (pawnBits | BoardFlag::BlackPawn))) black += 2;
    }
    // 5. and 6. Squares around each king are worth more to the enemy.
    if (InKingZone(cx, s, flags, White, cx.eval.WhiteKingHome)) black += KingZoneRaise(cx, s, White, cx.eval.WhiteKingHome);
    if (InKingZone(cx, s, flags, Black, cx.eval.BlackKingHome)) white += KingZoneRaise(cx, s, Black, cx.eval.BlackKingHome);
    // 7. Store.
    WhiteControl(cx, s) = white;
    BlackControl(cx, s) = black;
    cx.eval.BoardFlags[s] = flags;
}

bool AnyOnBoard(const PieceKind* a, const PieceKind* b) { return a->onBoard + b->onBoard > 0; }

}  // namespace

void AddKnightControl(EvalContext& cx, Square square) {
    const int32_t bonus = IsMiddlegame(cx.board) ? 1 : 2;
    int32_t white = 0;
    int32_t black = 0;
    for (int i = 8; i < 16; ++i) {
        const Square target = square + Directions[i];
        if (!IsOnBoard(target)) continue;
        white += WhiteControl(cx, target) + bonus;
        black += BlackControl(cx, target) + bonus;
    }
    AddTableTerm(cx, KnightType, White, square, white);
    AddTableTerm(cx, KnightType, Black, square, black);
}

void AddRayControl(EvalContext& cx, Square start, int step, int directionClass) {
    assert(directionClass >= 0 && directionClass <= 7);
    const int lineType = directionClass < 4 ? RookType : BishopType;
    // A pawn blocks both colours' lines; a minor piece that its own pawns
    // protect blocks the enemy's.
    const uint16_t whiteBlockers = BoardFlag::WhitePawn | BoardFlag::BlackPawn | BoardFlag::BlackProtectedMinor;
    const uint16_t blackBlockers = BoardFlag::WhitePawn | BoardFlag::BlackPawn | BoardFlag::WhiteProtectedMinor;
    int32_t whiteSum = 0;
    int32_t blackSum = 0;
    for (Square target = start + step; IsOnBoard(target); target += step) {
        const Square previous = target - step;
        const uint16_t flags = cx.eval.BoardFlags[previous];
        const int32_t white = WhiteControl(cx, previous) + ((flags & whiteBlockers) ? 0 : whiteSum);
        const int32_t black = BlackControl(cx, previous) + ((flags & blackBlockers) ? 0 : blackSum);
        AddTableTerm(cx, QueenType, White, target, white);
        AddTableTerm(cx, QueenType, Black, target, black);
        AddTableTerm(cx, lineType, White, target, white);
        AddTableTerm(cx, lineType, Black, target, black);
        whiteSum = white;
        blackSum = black;
    }
}

void BuildSquareControl(EvalContext& cx) {
    // Control values and flags of every square.
    for (Square s = 0; s <= 0x77; ++s)
        if (IsOnBoard(s)) GradeSquare(cx, s);

    // 1. Knight mobility.
    if (AnyOnBoard(cx.board.WhiteKnightKind(), cx.board.BlackKnightKind()))
        for (Square s = 0; s <= 0x77; ++s)
            if (IsOnBoard(s)) AddKnightControl(cx, s);

    // 2. Rank and file lines, walked from both ends.
    if (AnyOnBoard(cx.board.WhiteQueenKind(), cx.board.BlackQueenKind()) || AnyOnBoard(cx.board.WhiteRookKind(), cx.board.BlackRookKind())) {
        for (int i = 0; i < 8; ++i) {
            AddRayControl(cx, MakeSquare(0, i), +1, 0);
            AddRayControl(cx, MakeSquare(7, i), -1, 1);
            AddRayControl(cx, MakeSquare(i, 0), +16, 2);
            AddRayControl(cx, MakeSquare(i, 7), -16, 3);
        }
    }

    // 3. Diagonals, each walked from its edge squares in both directions.
    if (AnyOnBoard(cx.board.WhiteQueenKind(), cx.board.BlackQueenKind()) || AnyOnBoard(cx.board.WhiteBishopKind(), cx.board.BlackBishopKind())) {
        for (int file = 0; file < 7; ++file) {
            AddRayControl(cx, MakeSquare(file, 0), +17, 4);
            AddRayControl(cx, MakeSquare(file + 1, 0), +15, 5);
            AddRayControl(cx, MakeSquare(file, 7), -15, 6);
            AddRayControl(cx, MakeSquare(file + 1, 7), -17, 7);
        }
        for (int rank = 1; rank <= 6; ++rank) {
            AddRayControl(cx, MakeSquare(0, rank), +17, 4);
            AddRayControl(cx, MakeSquare(0, rank), -15, 6);
            AddRayControl(cx, MakeSquare(7, rank), -17, 7);
            AddRayControl(cx, MakeSquare(7, rank), +15, 5);
        }
    }
}

}  // namespace vigil
