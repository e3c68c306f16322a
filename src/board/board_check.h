// Consistency checks of the board model, for tests, tools and checked perft.
// Nothing here runs in the engine's own search.
#pragma once

#include <string>

#include "board/board.h"
#include "board/search_node.h"
#include "board/hash_key.h"

namespace vigil {

// Recomputes the piece lists (and that each runs in pool order), the
// board/node agreement, every kind's onBoard, both colours' pawnsOnFile,
// NonPawnMaterial, PieceTotal and the occupancy sets from scratch and
// compares them with what the board model holds. Returns an empty string
// when all agree, else a description of the first fault.
std::string BoardIsOk(BoardContext& cx);

// The HashKey of the current placement with `sideToMove` to move, computed
// from scratch from the piece lists.
HashKey ComputeHashKey(BoardContext& cx, int sideToMove);

// Checks the per-node facts a SearchNode must agree on with the board: side,
// otherSide, sideInfo and the HashKey. Empty string when all agree.
std::string SearchNodeIsOk(BoardContext& cx, const SearchNode& node);

// Gives every piece the score the incremental terms assume it has, as the
// full evaluation leaves it: its table entry plus its kind's value, and for
// a rook its file bonus. Only then do the rescorings of make and unmake
// restore scores exactly.
void ScorePiecesFromTables(BoardContext& cx);

// A full copy of everything MakeMove may change and UnmakeMove must restore:
// every board entry, every node, both list heads, every kind's onBoard and
// currentValue, both colours' pawnsOnFile, the two material counters and the
// occupancy sets.
struct BoardSnapshot {
    PieceNode* board[384];
    PieceNode nodes[NodePoolSize];
    PieceNode heads[2];
    int32_t onBoard[13];
    int32_t currentValue[13];
    FileCounts pawnsOnFile[2];
    int32_t nonPawnMaterial;
    int32_t pieceTotal;
    OccupancySets occupancy;
};

// Takes a copy of the current board state.
void CaptureBoardState(BoardContext& cx, BoardSnapshot& state);

// Compares two states; empty string when equal, else what differs first.
// EmptyNode's `prev` is written by unlinking a list's last piece and means
// nothing, and a node's copies of its kind's onBoard and currentValue are
// never read; none of them is compared.
std::string CompareBoardStates(const BoardSnapshot& before, const BoardSnapshot& after);

}  // namespace vigil
