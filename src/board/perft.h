// Perft: counts the legal move paths from a position with the engine's own
// generator and make/unmake. A move is legal when it does not leave the
// mover's king attacked; castling rights are refreshed at every node.
#pragma once

#include <cstdint>
#include <string>

#include "board/search_node.h"
#include "board/types.h"
#include "board/board.h"

namespace vigil {

constexpr int MaxRootMoves = 256;

struct PerftResult {
    struct RootMove {
        Move move;
        uint64_t nodes;
    };
    RootMove rootMoves[MaxRootMoves];  // legal root moves in generation order
    int rootMoveCount = 0;
    uint64_t nodes = 0;
    // Checked mode only: the first inconsistency found, empty when none.
    std::string failure;
};

// Counts the paths of `depth` plies from `root` (depth 0 counts 1). The
// checked mode also verifies, at every node, the board model from scratch,
// the incremental HashKey against one computed from scratch, and that
// UnmakeMove restores every board entry, node, list head and counter; it
// stops at the first failure and describes it. It first gives every piece
// its score from the current tables (as the full evaluation leaves them), so
// that rescored rooks and pawns come back to exactly their old scores.
PerftResult RunPerft(BoardContext& cx, SearchNode& root, int depth, bool checked);

// The side not to move is in check: the position cannot arise in a game and
// perft is meaningless there.
bool SideNotToMoveInCheck(BoardContext& cx, const SearchNode& node);

}  // namespace vigil
