/*
 * Defines the shared evaluation globals; all but EngineColour start at zero.
 */
#include "board/eval_outputs.h"

namespace vigil {

int32_t EngineColour = 1;
int32_t SideToMoveBonus;
int32_t DrawAdjustment;
int32_t CastlingBonus;
int32_t FutilityBase;

}  // namespace vigil
