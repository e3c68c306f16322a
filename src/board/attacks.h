// Attack detection and threat detection on a context's board.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/search_node.h"

namespace vigil {

// The square of the first piece after `start` in list order that attacks
// `target` (start: a SideInfo head for a whole colour, or a piece node to
// continue after it); NoSquare if none. Lists run cheapest first.
Square FindAttacker(BoardContext& cx, Square target, const PieceNode* start);

// The attackers of one square by one colour in list order after a start
// node, one at a time: what FindAttacker(target, start) returns, then what
// it returns when it continues after each attacker found. This holds while
// the board is the same at every Next (a move made and taken back between
// two calls leaves it so); the attackers are found once, not at every call.
class AttackerList {
public:
    AttackerList(BoardContext& cx, Square target, const PieceNode* start);
    // The next attacker, or NoSquare when none is left.
    Square Next();

private:
    BoardContext& cx;
    Square target_;
    const PieceNode* last_;  // for a target off the board: the walk goes on after it
    int colour_ = 0;
    uint64_t attackers_ = 0;  // on the board: those not yet handed out
    uintptr_t afterKey_ = 0;  // and the list place of the last one handed out
};

// True when a piece of node.otherSide attacks `square`.
bool IsAttacked(BoardContext& cx, const SearchNode& node, Square square);

// True when the king of `colour` is attacked by a piece of the other colour.
bool IsKingAttacked(BoardContext& cx, int colour);

// Class limits of FindThreat: the piece's own class, any piece above pawn
// class, the king only.
constexpr int ThreatsAboveOwnClass = 6;
constexpr int ThreatsOnPieces = 7;
constexpr int ThreatsOnKing = 11;

// The square of a target that a piece described by `piece` threatens from
// `square`, or NoSquare. With ThreatsOnKing it finds a check; with
// ThreatsAboveOwnClass an attack on a piece of higher class; with
// ThreatsOnPieces also an attack on any undefended piece above pawn class.
// A pawn threatens by capture or by a free advance to its last rank.
Square FindThreat(BoardContext& cx, Square square, const PieceNode* piece, int limit);

}  // namespace vigil
