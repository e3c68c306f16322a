#include "board/board_copy.h"

#include <cstdint>
#include <initializer_list>

#include "board/search_node.h"

namespace vigil {

namespace {

// Moves a pointer into the source's record to the same offset in the copy;
// a pointer anywhere else (a constant table, null) stays.
class Relocation {
public:
    Relocation(const BoardState& from, BoardState& to)
        : begin_(reinterpret_cast<uintptr_t>(&from)),
          end_(begin_ + sizeof(BoardState)),
          shift_(reinterpret_cast<uintptr_t>(&to) - begin_) {}

    template <class T>
    void operator()(T*& pointer) const {
        const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        if (address >= begin_ && address < end_) pointer = reinterpret_cast<T*>(address + shift_);
    }

private:
    uintptr_t begin_;
    uintptr_t end_;
    uintptr_t shift_;  // added modulo 2^N, so a copy below the source works too
};

void RelocateKind(PieceKind& kind, const Relocation& relocate) {
    relocate(kind.kindLink);
    relocate(kind.squareTable);
    relocate(kind.enemyKing);
    // keyTable points into the engine's key tables, shared by the copy.
}

void RelocateNode(PieceNode& node, const Relocation& relocate) {
    RelocateKind(node, relocate);
    relocate(node.next);
    relocate(node.prev);
    relocate(node.kind);
}

void RelocateSearchNode(SearchNode& node, const Relocation& relocate) {
    relocate(node.captured);
    relocate(node.genCursor);
    relocate(node.threatTarget);
    relocate(node.parent);
    relocate(node.sideInfo);
    relocate(node.pendingTop);
}

}  // namespace

void CopyBoardState(BoardContext& to, const BoardContext& from) {
    if (&to == &from) return;
    to.board = from.board;
    BoardState& board = to.board;
    const Relocation relocate(from.board, board);
    for (PieceKind& kind : board.KindByCode) RelocateKind(kind, relocate);
    for (PieceNode& node : board.NodePool) RelocateNode(node, relocate);
    RelocateNode(board.BorderNode, relocate);
    for (PieceNode*& entry : board.Board.storage) relocate(entry);
    for (SideInfo* side : {&board.WhiteSide, &board.BlackSide}) {
        RelocateNode(side->head, relocate);
        relocate(side->opponent);
    }
    RelocateSearchNode(board.RootNode, relocate);
}

}  // namespace vigil
