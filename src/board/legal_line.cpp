/*
 * Recurses one move per level: a generated move is played on the shared board, the rest counted
 * from the child, then taken back.
 */
#include "board/legal_line.h"

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_generation.h"

namespace vigil {

int LegalLineLength(BoardContext& cx, SearchNode& node, const Move* line, int length) {
    if (length <= 0 || line[0] == NullMove) return 0;
    const Move move = line[0];
    if (cx.board.Board[FromSquareOf(move)]->colour != node.side || !IsGenerated(cx, node, move)) return 0;
    const uint32_t nodeCount = cx.board.NodeCount;
    SearchNode child = node;
    MakeMove(cx, node, move, child);
    // MakeMove clears castling rights only for king moves; a rook gone from its corner is noticed
    // here.
    UpdateCastlingRights(cx, child);
    int legal = 0;
    if (child.captured->type != KingType && !IsKingAttacked(cx, node.side))
        legal = 1 + LegalLineLength(cx, child, line + 1, length - 1);
    UnmakeMove(cx, child);
    cx.board.NodeCount = nodeCount;
    return legal;
}

}  // namespace vigil
