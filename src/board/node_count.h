// The node count of one board model. The thread that searches on the board
// counts; while a think runs on several threads, the think's own thread
// reads its helpers' counts, so both go through relaxed atomic access.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"

namespace vigil {

// One more node, by the board's own thread.
inline void CountNode(BoardState& board) {
    std::atomic_ref<uint32_t>(board.NodeCount).store(board.NodeCount + 1, std::memory_order_relaxed);
}

// The count as any thread may read it.
inline uint32_t ReadNodeCount(const BoardState& board) {
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(board.NodeCount)).load(std::memory_order_relaxed);
}

}  // namespace vigil
