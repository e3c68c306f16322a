/*
 * Puts the counters, evaluation terms and random generator in Brd back to fixed starting values;
 * with the penalties and bonuses at zero, isolation and rook-file terms add nothing.
 */
#include "board/board_state.h"

#include "board/board.h"

namespace vigil {

void ResetBoardState() {
    Brd.NodeCount = 0;
    Brd.EngineColour = White;
    Brd.SideToMoveBonus = Brd.DrawAdjustment = Brd.CastlingBonus = Brd.FutilityBase = 0;
    Brd.OpenFileBonus = Brd.HalfOpenFileBonus = 0;
    for (auto& side : Brd.IsolatedPawnPenalty) for (int16_t& penalty : side) penalty = 0;
    for (auto& side : Brd.IsolatedGroupPenalty) for (int16_t& penalty : side) penalty = 0;
    Brd.RandomState = 1;
}

}  // namespace vigil
