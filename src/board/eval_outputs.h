// Globals that the evaluation sets and every move reads, and the engine's
// colour, from whose side the draw adjustment counts.
#pragma once

#include <cstdint>

namespace vigil {

// The colour the engine plays: set with a new position and by every think.
extern int32_t EngineColour;

// Added to every child's score: half of it favours the side to move.
extern int32_t SideToMoveBonus;
// Taken off the engine's own score while a draw adjustment is pending.
extern int32_t DrawAdjustment;
// Bonus for a king that castles (also added by the move that castles).
extern int32_t CastlingBonus;
// Base of the search's futility margin.
extern int32_t FutilityBase;

}  // namespace vigil
