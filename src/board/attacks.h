// Attack detection and threat detection on the global board.
#pragma once

#include "board/board.h"
#include "board/search_node.h"

namespace vigil {

// The square of the first piece after `start` in list order that attacks
// `target` (start: a SideInfo head for a whole colour, or a piece node to
// continue after it); NoSquare if none. Lists run cheapest first.
Square FindAttacker(Square target, const PieceNode* start);

// True when a piece of node.otherSide attacks `square`.
bool IsAttacked(const SearchNode& node, Square square);

// True when the king of `colour` is attacked by a piece of the other colour.
bool IsKingAttacked(int colour);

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
Square FindThreat(Square square, const PieceNode* piece, int limit);

}  // namespace vigil
