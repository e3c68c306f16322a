// Incremental pawn-file and rook terms: kept current by every move between
// two full evaluations.
#pragma once

#include <cstdint>

#include "board/board.h"

namespace vigil {

// The terms themselves (the open and half-open file bonuses and the
// isolated pawn and group penalties) are members of the board's state
// (board.h), rebuilt by the full evaluation.

constexpr int SideIndex(int colour) { return colour > 0 ? 0 : 1; }

// Rescores a rook node: table entry + value + file bonus. Returns the change.
int32_t RescoreRook(BoardContext& cx, PieceNode* rook);
// Rescores the four rook-only nodes standing on `file`; white-minus-black change.
int32_t RescoreRooksOnFile(BoardContext& cx, int file);
// Steps both pawn kinds' value and every pawn's score by +5 or -5; returns the
// change seen from `side`.
int32_t ShiftPawnValue(BoardContext& cx, int side, int direction);
// A pawn of `side` arrived on / left `file`; returns the change seen from `side`.
int32_t PawnEntersFile(BoardContext& cx, int side, int file);
int32_t PawnLeavesFile(BoardContext& cx, int side, int file);

}  // namespace vigil
