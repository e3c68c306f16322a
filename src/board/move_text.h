// Moves as long algebraic text ("e2e4", "e7e8q", "e1g1"), both ways.
#pragma once

#include "board/types.h"
#include "board/board.h"

namespace vigil {

struct MoveText {
    char text[6];  // at most "e7e8q" and its terminator
    const char* c_str() const { return text; }
};

// The text of `move`. A pawn that reaches its last rank with a plain to-byte
// promotes to a queen; say so with `moverIsPawn` to get the "q". Under-
// promotions carry their letter in the encoding. NullMove is "0000".
MoveText MoveToText(BoardContext& cx, Move move, bool moverIsPawn);

// The text of a move that is about to be played on the current board: the
// piece on its from-square decides whether a queen promotion is meant.
MoveText MoveTextOnBoard(BoardContext& cx, Move move);

// Reads "e2e4", "e7e8q", "b2b1n" or "0000" into the engine's encoding: a
// queen promotion is the plain move; "r", "b" and "n" shift the to-square
// off the board as the encoding requires. Letters may be upper or lower
// case. Returns false for anything else (a promotion letter is only taken on
// a move to the first or last rank).
bool ParseMoveText(const char* text, Move& move);

}  // namespace vigil
