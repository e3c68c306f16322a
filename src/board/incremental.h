// Incremental pawn-file and rook terms: kept current by every move between
// two full evaluations.
#pragma once

#include <cstdint>

#include "board/board.h"

namespace vigil {

// Rook bonus on a file without own pawns: open when the enemy has none there
// either, half-open otherwise. Rebuilt by the full evaluation.
extern int32_t OpenFileBonus;
extern int32_t HalfOpenFileBonus;

// Per side (0 white, 1 black) and file; rebuilt by the full evaluation.
extern int16_t IsolatedPawnPenalty[2][8];
extern int16_t IsolatedGroupPenalty[2][8];

constexpr int SideIndex(int colour) { return colour > 0 ? 0 : 1; }

// Rescores a rook node: table entry + value + file bonus. Returns the change.
int32_t RescoreRook(PieceNode* rook);
// Rescores the four rook-only nodes standing on `file`; white-minus-black change.
int32_t RescoreRooksOnFile(int file);
// Steps both pawn kinds' value and every pawn's score by +5 or -5; returns the
// change seen from `side`.
int32_t ShiftPawnValue(int side, int direction);
// A pawn of `side` arrived on / left `file`; returns the change seen from `side`.
int32_t PawnEntersFile(int side, int file);
int32_t PawnLeavesFile(int side, int file);

}  // namespace vigil
