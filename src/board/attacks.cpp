#include "board/attacks.h"

#include <cstdint>
#include <initializer_list>

#include "board/board.h"
#include "board/geometry.h"

namespace vigil {

namespace {

constexpr int SliderBits = 2 | 4 | 8;

// Whether every square strictly between from and to (two on-board squares on
// one line) is empty.
bool PathIsClear(BoardContext& cx, Square from, Square to) { return (SquaresBetween(from, to) & cx.board.Occupancy.all) == 0; }

// The squares of the pieces of `Colour` that attack the on-board square
// `target`: pawns, knights and the king by their reach, sliders by their reach
// and a clear line.
template <int Colour>
uint64_t AttackersOf(BoardContext& cx, Square target) {
    const auto kind = [&cx](int type) { return cx.board.Occupancy.byCode[Colour > 0 ? type : 12 - type]; };
    const uint64_t* const reach = ReachingSquares(target);
    uint64_t attackers = (kind(KingType) & reach[KingSlot]) | (kind(KnightType) & reach[KnightSlot]) |
                         (kind(PawnType) & reach[Colour > 0 ? WhitePawnSlot : BlackPawnSlot]);
    uint64_t sliders = (kind(QueenType) & reach[QueenSlot]) | (kind(RookType) & reach[RookSlot]) |
                       (kind(BishopType) & reach[BishopSlot]);
    for (; sliders != 0; sliders &= sliders - 1) {
        const Square s = FirstSquareOf(sliders);
        if (PathIsClear(cx, s, target)) attackers |= SquareBit(s);
    }
    return attackers;
}

uint64_t AttackersOf(BoardContext& cx, Square target, int colour) {
    assert(colour == White || colour == Black);
    return colour > 0 ? AttackersOf<White>(cx, target) : AttackersOf<Black>(cx, target);
}

// FindAttacker by walking the list; for a target off the board, which the
// sets do not hold.
Square FindAttackerOnList(BoardContext& cx, Square target, const PieceNode* start) {
    for (const PieceNode* n = start->next; n != cx.board.EmptyNode(); n = n->next) {
        int d = target - n->square;
        if ((AttackBits(d) & n->attackBit) == 0) continue;
        if ((n->attackBit & SliderBits) == 0) return n->square;
        int step = RayStep(d);
        Square s = n->square + step;
        while (s != target && cx.board.Board[s] == cx.board.EmptyNode()) s += step;
        if (s == target) return n->square;
    }
    return NoSquare;
}

// A colour's list runs in the order of its nodes' places in the pool: white
// nodes 17..32 ascending, black nodes 15..0 descending. A node's address,
// its bits flipped for black, orders them as the list does.
uintptr_t ListOrderKey(const PieceNode* node, int colour) {
    return reinterpret_cast<uintptr_t>(node) ^ (colour > 0 ? uintptr_t{0} : ~uintptr_t{0});
}

// The square of the first piece of a set of pieces of `colour` that comes
// in its list after the node whose ListOrderKey is `afterKey`; NoSquare if
// none does.
Square FirstAfter(BoardContext& cx, uint64_t pieces, int colour, uintptr_t afterKey) {
    Square first = NoSquare;
    uintptr_t firstKey = ~uintptr_t{0};
    for (; pieces != 0; pieces &= pieces - 1) {
        const Square s = FirstSquareOf(pieces);
        const uintptr_t key = ListOrderKey(cx.board.Board[s], colour);
        if (key > afterKey && key < firstKey) {
            first = s;
            firstKey = key;
        }
    }
    return first;
}

#ifndef NDEBUG
// A list head, a node that is in its list, or the end of a list (EmptyNode).
bool IsInList(BoardContext& cx, const PieceNode* start) {
    if (start == &cx.board.WhiteSide.head || start == &cx.board.BlackSide.head || start == cx.board.EmptyNode()) return true;
    for (int colour : {White, Black})
        for (const PieceNode* node : cx.board.PiecesOf(colour))
            if (node == start) return true;
    return false;
}
#endif

// A white pawn on s below the eighth rank: the more valuable black piece it
// attacks with a code up to `maxCode`, else a free step to the eighth rank.
Square WhitePawnThreat(BoardContext& cx, Square s, int limit) {
    const int maxCode = limit == ThreatsOnKing ? 0 : 4;
    const int left = cx.board.Board[s + 15]->code, right = cx.board.Board[s + 17]->code;
    if (left <= maxCode) return right >= left ? s + 15 : s + 17;
    if (right <= maxCode) return s + 17;
    if (s >= 0x60 && cx.board.Board[s + 16] == cx.board.EmptyNode()) return s + 16;
    return NoSquare;
}

// The mirror image for a black pawn above the first rank.
Square BlackPawnThreat(BoardContext& cx, Square s, int limit) {
    const int minCode = limit == ThreatsOnKing ? 12 : 8;
    const int left = cx.board.Board[s - 15]->code, right = cx.board.Board[s - 17]->code;
    if (left >= minCode) return right <= left ? s - 15 : s - 17;
    if (right >= minCode) return s - 17;
    if (s < 0x20 && cx.board.Board[s - 16] == cx.board.EmptyNode()) return s - 16;
    return NoSquare;
}

}  // namespace

Square FindAttacker(BoardContext& cx, Square target, const PieceNode* start) {
    if (!IsOnBoard(target)) return FindAttackerOnList(cx, target, start);
    assert(IsInList(cx, start));
    // 1. The colour, and the node after which the search starts: a head
    //    stands where EmptyNode does, before all of its colour's nodes.
    int colour;
    const PieceNode* after = start;
    if (start == &cx.board.WhiteSide.head) {
        colour = White;
        after = cx.board.EmptyNode();
    } else if (start == &cx.board.BlackSide.head) {
        colour = Black;
        after = cx.board.EmptyNode();
    } else {
        colour = start->colour;
        if (colour == 0) return NoSquare;  // EmptyNode: the end of a list
    }
    // 2. Every attacker of the colour; the first in list order after `start`.
    const uint64_t attackers = AttackersOf(cx, target, colour);
    if (attackers == 0) return NoSquare;
    return FirstAfter(cx, attackers, colour, ListOrderKey(after, colour));
}

AttackerList::AttackerList(BoardContext& cx, Square target, const PieceNode* start)
    : cx(cx), target_(target), last_(start) {
    if (!IsOnBoard(target)) return;  // Next walks the list
    assert(IsInList(cx, start));
    if (start == &cx.board.WhiteSide.head || start == &cx.board.BlackSide.head) {
        colour_ = start == &cx.board.WhiteSide.head ? White : Black;
        afterKey_ = ListOrderKey(cx.board.EmptyNode(), colour_);
    } else {
        colour_ = start->colour;
        if (colour_ == 0) return;  // EmptyNode: the end of a list
        afterKey_ = ListOrderKey(start, colour_);
    }
    attackers_ = AttackersOf(cx, target, colour_);
}

Square AttackerList::Next() {
    if (!IsOnBoard(target_)) {
        const Square next = FindAttackerOnList(cx, target_, last_);
        if (next != NoSquare) last_ = cx.board.Board[next];
        return next;
    }
    if (attackers_ == 0) return NoSquare;
    const Square next = FirstAfter(cx, attackers_, colour_, afterKey_);
    if (next != NoSquare) {
        afterKey_ = ListOrderKey(cx.board.Board[next], colour_);
        attackers_ &= ~SquareBit(next);
    }
    return next;
}

bool IsAttacked(BoardContext& cx, const SearchNode& node, Square square) {
    if (!IsOnBoard(square)) return FindAttackerOnList(cx, square, &node.sideInfo->opponent->head) != NoSquare;
    return AttackersOf(cx, square, node.otherSide) != 0;
}

bool IsKingAttacked(BoardContext& cx, int colour) {
    const Square king = cx.board.KingNodeOf(colour)->square;
    if (!IsOnBoard(king)) return FindAttackerOnList(cx, king, &cx.board.SideInfoOf(-colour)->head) != NoSquare;
    return AttackersOf(cx, king, -colour) != 0;
}

Square FindThreat(BoardContext& cx, Square square, const PieceNode* piece, int limit) {
    // 1. Pawns threaten by capture or promotion; one on its last rank acts as a queen.
    if (piece->code == WhitePawnCode) {
        if (square < 0x70) return WhitePawnThreat(cx, square, limit);
        piece = &cx.board.NodePool[31];
    } else if (piece->code == BlackPawnCode) {
        if (square >= 0x10) return BlackPawnThreat(cx, square, limit);
        piece = &cx.board.NodePool[1];
    }
    // 2. Limit 6 stands for the piece's own class.
    if (limit == ThreatsAboveOwnClass) limit = piece->pieceClass;
    // 3. Opposing pieces from the most valuable down, while above the limit.
    for (const PieceNode* enemy = piece->enemyKing; enemy->pieceClass > limit; enemy = enemy->prev) {
        const Square target = enemy->square;
        const int d = target - square;
        if ((AttackBits(d) & piece->attackBit) == 0 || !PathIsClear(cx, square, target)) continue;
        if (piece->pieceClass < enemy->pieceClass) return target;
        if (AttackersOf(cx, target, enemy->colour) == 0) return target;
    }
    // 4. Nothing.
    return NoSquare;
}

}  // namespace vigil
