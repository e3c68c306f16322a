// Placeholders so that the full evaluation links while its square control and
// table construction passes are being written.
#include "eval/passes.h"

namespace vigil {

// UNFINISHED: replaced by the square control / table construction passes.
void BuildSquareControl() {}

// UNFINISHED: replaced by the square control / table construction passes.
void AddRayControl(Square, int, int) {}

// UNFINISHED: replaced by the square control / table construction passes.
void AddKnightControl(Square) {}

// UNFINISHED: replaced by the square control / table construction passes.
int32_t ScoreLineTargets() { return 0; }

// UNFINISHED: replaced by the square control / table construction passes.
BoxedRookRange FindBoxedRook(Square, Square kingSquare, int) { return {kingSquare, kingSquare}; }

// UNFINISHED: replaced by the square control / table construction passes.
int32_t BuildPieceSquareTables(int32_t) { return 0; }

// UNFINISHED: replaced by the square control / table construction passes.
void PenaliseTrappedPieces() {}

}  // namespace vigil
