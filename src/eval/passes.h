// The passes of the full evaluation, in the order the driver runs them. Each
// reads the position and the evaluation's state (eval_state.h) and adds its terms to
// the piece-square tables (SquareTableBlocks), the pawn tables and flags of
// both SideInfos, or the running total.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "eval/eval_state.h"

namespace vigil {

// Pawn structure ------------------------------------------------------------------

// Builds PawnFileSummary, squareFlags bits 1, 2 and 4 of both colours, both
// colours' pawn push and capture tables and the rook file bonuses. Needs
// RookPressure and PassedPawnTable set.
void AnalysePawns(EvalContext& cx);
// Adds `value` to the side's pawn push table (value > 0) or -value to its
// pawn capture table (value <= 0) on the squares of `file` behind `rank`
// from the side's point of view, its back rank excluded. Files outside 0-7
// are ignored.
void AddPawnFileTerm(EvalContext& cx, int side, int rank, int file, int32_t value);

// Square control and mobility (runs when NonPawnMaterial != 0) ---------------------

// Fills ControlValue, BoardFlags and squareFlags bit 0x10, then the mobility
// sums of the knight, bishop, rook and queen tables.
void BuildSquareControl(EvalContext& cx);
// Walks one line from `start` by `step`, adding the control seen back toward
// the start; direction classes 0-3 are rook lines, 4-7 diagonals.
void AddRayControl(EvalContext& cx, Square start, int step, int directionClass);
// Adds the control of the eight knight jumps from `square` to the knight table.
void AddKnightControl(EvalContext& cx, Square square);

// Lines through pieces (runs when NonPawnMaterial >= 620) ----------------------------

// Writes pin, skewer and x-ray terms into the tables; returns half the weight
// that pieces already standing on such squares carry (white's view), which
// the driver subtracts from the total.
int32_t ScoreLineTargets(EvalContext& cx);

// Piece-square table construction ----------------------------------------------------

// A back-rank range of squares where a piece would box in its own rook.
struct BoxedRookRange {
    Square low;
    Square high;
};
// Walks from `corner` toward `kingSquare` (e1 or e8) over the rooks of
// `colour`; low == high == kingSquare when that wing has no boxed rook.
BoxedRookRange FindBoxedRook(EvalContext& cx, Square corner, Square kingSquare, int colour);

// The square loop over all 64 squares and the passes after it (kings and
// pawns, PenaliseTrappedPieces, pawn storm, castling terms); works out the
// boxed-rook ranges with FindBoxedRook first. `lineFlags` supplies the
// castling rights. Returns the castling terms to add to the running total
// (white's view).
int32_t BuildPieceSquareTables(EvalContext& cx, int32_t lineFlags);

// Fixed penalties for bishops and knights that enemy pawns can trap (run by
// BuildPieceSquareTables).
void PenaliseTrappedPieces(EvalContext& cx);

// King shelter (called by the square loop for squares within king distance 2
// of a settled home) ---------------------------------------------------------------

void WhiteKingShelter(EvalContext& cx, Square square);
void BlackKingShelter(EvalContext& cx, Square square);

}  // namespace vigil
