#include "game/host_moves.h"

#include "board/attacks.h"
#include "board/board.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/search_node.h"
#include "search/limits.h"
#include "search/repetition.h"
#include "search/search_state.h"

namespace vigil {

namespace {

// Copies the child's fields from lineFlags to the end of the record into the
// root: everything but the pending stack.
void AdvanceRoot(SearchNode& root, const SearchNode& child) {
    Move pending[PendingCapacity];
    for (int i = 0; i < PendingCapacity; ++i) pending[i] = root.pending[i];
    root = child;
    for (int i = 0; i < PendingCapacity; ++i) root.pending[i] = pending[i];
    root.pendingTop = root.pending;
}

}  // namespace

int PlayGameMove(GameContext& cx, Move move) {
    SearchNode& root = cx.board.RootNode;
    // 0. Only a legal move of the side to move is played; anything else
    //    leaves the game untouched.
    if (cx.board.Board[FromSquareOf(move)]->colour != root.side || !IsGenerated(cx, root, move)) return -1;
    const uint32_t nodeCount = cx.board.NodeCount;
    SearchNode child = root;
    MakeMove(cx, root, move, child);
    if (child.captured->type == KingType || IsKingAttacked(cx, root.side)) {
        UnmakeMove(cx, child);
        cx.board.NodeCount = nodeCount;
        return -1;
    }
    // 1. The mover's clock stops.
    root.sideInfo->clock.Stop();
    // 2. The child's key and castling rights.
    UpdateHashKey(cx, child);
    UpdateCastlingRights(cx, child);
    // 3. The root becomes the position after the move; it has no parent.
    AdvanceRoot(root, child);
    root.parent = nullptr;
    root.ply = 0;
    // 4. The game history grows, or starts again after a capture or pawn move.
    PushRepetition(*cx.engine, HashKey{root.key, root.check}, root.reversibleCount);
    // 5. The other side's clock runs.
    root.sideInfo->clock.Start();
    // 6. A new move number when white is to move again.
    if (root.side == White) cx.engine->MoveNumber += 1;
    return 0;
}

}  // namespace vigil
