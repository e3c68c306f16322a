// The per-ply record of a line: position facts the board does not carry,
// the static score, the move that led here, the stack of moves still to try
// and what the search has learnt about the node.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace vigil {

struct PieceNode;
struct SideInfo;

constexpr int PendingCapacity = 30;

struct SearchNode {
    Move pending[PendingCapacity];
    int32_t lineFlags;
    int32_t nodeFlags;
    int32_t staticScore;
    int32_t savedPieceScore;
    int32_t futilityMargin;
    PieceNode* captured;
    PieceNode* genCursor;
    PieceNode* threatTarget;
    uint32_t key;
    uint16_t check;
    int32_t epSquare;
    int32_t side;
    int32_t otherSide;
    int32_t reversalRun;
    int32_t reversibleCount;
    int8_t threatFrom, threatTo;
    int8_t hintFrom, hintTo;
    int8_t lastFrom, lastTo;
    int32_t threatGrade;
    SearchNode* parent;
    SideInfo* sideInfo;
    Move* pendingTop;
    // Plies from the root (0 at the root); bounds the depth of every search.
    int32_t ply;

    bool StackEmpty() const { return pendingTop == pending; }
    // A full stack drops the move: the search may push a found alternative
    // on top of a piece's generated moves, and nothing may go past the end.
    void Push(Move m) {
        if (pendingTop < pending + PendingCapacity) *pendingTop++ = m;
    }
    Move Pop() {
        assert(!StackEmpty());
        return *--pendingTop;
    }

    Move lastMove() const { return MakeMoveValue(lastFrom, lastTo); }
    void SetLastMove(Move m) { lastFrom = static_cast<int8_t>(m & 0xFF); lastTo = static_cast<int8_t>(m >> 8); }
    Move hint() const { return MakeMoveValue(hintFrom, hintTo); }
    void SetHint(Move m) { hintFrom = static_cast<int8_t>(m & 0xFF); hintTo = static_cast<int8_t>(m >> 8); }
    Move threat() const { return MakeMoveValue(threatFrom, threatTo); }
    void SetThreat(Move m) { threatFrom = static_cast<int8_t>(m & 0xFF); threatTo = static_cast<int8_t>(m >> 8); }
};

// The SearchNode of the game position.

}  // namespace vigil
