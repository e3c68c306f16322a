#include "board/attacks.h"

#include "board/geometry.h"

namespace vigil {

namespace {
constexpr int SliderBits = 2 | 4 | 8;
}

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

}  // namespace vigil
