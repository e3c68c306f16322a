#include "host/host_move_format.h"

#include <cstdint>

#include "board/board.h"

namespace vigil {

namespace {

// How far an under-promotion shifts the to-byte; 0 for any other letter.
int UnderPromotionShift(int letter) {
    switch (letter) {
        case 'R': return 0x10;
        case 'B': return 0x20;
        case 'N': return 0x30;
        default: return 0;
    }
}

}  // namespace

Move ConvertHostMove(const BoardState& board, int hostMove, int promotionLetter) {
    Move move = static_cast<Move>(hostMove & 0xFFFF);
    int from = FromSquareOf(move);
    if (board.Board[from]->type != PawnType) return move;
    int shift = UnderPromotionShift(promotionLetter & 0xFF);
    int to = ToByteOf(move);  // signed 8-bit
    if (to >= 0x70)
        to += shift;
    else if (to < 0x10)
        to -= shift;
    return MakeMoveValue(from, static_cast<int8_t>(to & 0xFF));
}

}  // namespace vigil
