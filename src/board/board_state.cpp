/*
 * Zeroes the node count and the evaluation's bonuses and penalties and makes White the engine's
 * colour, leaving pieces, lists, pawn counts and material totals alone.
 */
#include "board/board_state.h"

#include "board/board.h"

namespace vigil {

void ResetBoardState(BoardContext& cx) {
    cx.board.NodeCount = 0;
    cx.board.EngineColour = White;
    cx.board.SideToMoveBonus = cx.board.DrawAdjustment = cx.board.CastlingBonus = 0;
    cx.board.OpenFileBonus = cx.board.HalfOpenFileBonus = 0;
    for (auto& side : cx.board.IsolatedPawnPenalty) for (int16_t& penalty : side) penalty = 0;
    for (auto& side : cx.board.IsolatedGroupPenalty) for (int16_t& penalty : side) penalty = 0;
}

}  // namespace vigil
