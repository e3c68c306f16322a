#include "board/board_state.h"

#include <cstring>

#include "board/eval_outputs.h"
#include "board/incremental.h"
#include "board/make_move.h"

namespace vigil {

void ResetBoardState() {
    NodeCount = 0;
    EngineColour = White;
    SideToMoveBonus = DrawAdjustment = CastlingBonus = FutilityBase = 0;
    OpenFileBonus = HalfOpenFileBonus = 0;
    std::memset(IsolatedPawnPenalty, 0, sizeof IsolatedPawnPenalty);
    std::memset(IsolatedGroupPenalty, 0, sizeof IsolatedGroupPenalty);
}

}  // namespace vigil
