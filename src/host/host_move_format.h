// The host's move format: a Move in the low 16 bits of an int, with the
// promotion given separately as a letter.
#pragma once

#include "board/board.h"
#include "board/types.h"

namespace vigil {

// The Move that a host move stands for on the current board. When the
// from-square holds a pawn and the letter asks for a rook, bishop or knight
// ("R", "B", "N") on the last or first rank, the to-byte is shifted off the
// board by 0x10, 0x20 or 0x30 (8-bit arithmetic that wraps). Any other letter,
// "Q" and lower case included, leaves the move as given: a pawn reaching the
// last rank then becomes a queen.
Move ConvertHostMove(const BoardState& board, int hostMove, int promotionLetter);

}  // namespace vigil
