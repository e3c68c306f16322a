#include "board/attacks.h"

#include "board/board.h"
#include "board/geometry.h"

namespace vigil {

namespace {

constexpr int SliderBits = 2 | 4 | 8;

// Whether every square strictly between from and to (along RayStep) is empty.
bool PathIsClear(Square from, Square to) {
    const int step = RayStep(to - from);
    for (Square s = from + step; s != to; s += step)
        if (Board[s] != EmptyNode) return false;
    return true;
}

// A white pawn on s below the eighth rank: the more valuable black piece it
// attacks with a code up to `maxCode`, else a free step to the eighth rank.
Square WhitePawnThreat(Square s, int limit) {
    const int maxCode = limit == ThreatsOnKing ? 0 : 4;
    const int left = Board[s + 15]->code, right = Board[s + 17]->code;
    if (left <= maxCode) return right >= left ? s + 15 : s + 17;
    if (right <= maxCode) return s + 17;
    if (s >= 0x60 && Board[s + 16] == EmptyNode) return s + 16;
    return NoSquare;
}

// The mirror image for a black pawn above the first rank.
Square BlackPawnThreat(Square s, int limit) {
    const int minCode = limit == ThreatsOnKing ? 12 : 8;
    const int left = Board[s - 15]->code, right = Board[s - 17]->code;
    if (left >= minCode) return right <= left ? s - 15 : s - 17;
    if (right >= minCode) return s - 17;
    if (s < 0x20 && Board[s - 16] == EmptyNode) return s - 16;
    return NoSquare;
}

}  // namespace

Square FindAttacker(Square target, const PieceNode* start) {
    for (const PieceNode* n = start->next; n != EmptyNode; n = n->next) {
        int d = target - n->square;
        if ((AttackBits(d) & n->attackBit) == 0) continue;
        if ((n->attackBit & SliderBits) == 0) return n->square;
        int step = RayStep(d);
        Square s = n->square + step;
        while (s != target && Board[s] == EmptyNode) s += step;
        if (s == target) return n->square;
    }
    return NoSquare;
}

bool IsAttacked(const SearchNode& node, Square square) {
    return FindAttacker(square, &node.sideInfo->opponent->head) != NoSquare;
}

bool IsKingAttacked(int colour) {
    return FindAttacker(KingNodeOf(colour)->square, &SideInfoOf(-colour)->head) != NoSquare;
}

Square FindThreat(Square square, const PieceNode* piece, int limit) {
    // 1. Pawns threaten by capture or promotion; one on its last rank acts as a queen.
    if (piece->code == WhitePawnCode) {
        if (square < 0x70) return WhitePawnThreat(square, limit);
        piece = &Brd.NodePool[31];
    } else if (piece->code == BlackPawnCode) {
        if (square >= 0x10) return BlackPawnThreat(square, limit);
        piece = &Brd.NodePool[1];
    }
    // 2. Limit 6 stands for the piece's own class.
    if (limit == ThreatsAboveOwnClass) limit = piece->pieceClass;
    // 3. Opposing pieces from the most valuable down, while above the limit.
    for (const PieceNode* enemy = piece->enemyKing; enemy->pieceClass > limit; enemy = enemy->prev) {
        const Square target = enemy->square;
        const int d = target - square;
        if ((AttackBits(d) & piece->attackBit) == 0 || !PathIsClear(square, target)) continue;
        if (piece->pieceClass < enemy->pieceClass) return target;
        if (FindAttacker(target, &SideInfoOf(enemy->colour)->head) == NoSquare) return target;
    }
    // 4. Nothing.
    return NoSquare;
}

}  // namespace vigil
