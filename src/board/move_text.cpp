/*
 * Converts between packed moves and coordinate text. Writing decodes the signed to-byte into a
 * real square and adds a promotion letter where needed; reading checks the characters and rebuilds
 * the same encoding. Neither direction tests whether the move is playable, so a caller must check
 * parsed moves against the position.
 */
#include "board/move_text.h"

#include <cctype>

#include "board/board.h"
#include "board/make_move.h"

namespace vigil {

namespace {

void WriteSquare(char* out, Square square) {
    out[0] = static_cast<char>('a' + FileOf(square));
    out[1] = static_cast<char>('1' + RankOf(square));
}

// The letter of an under-promotion encoded in a negative to-byte.
char UnderPromotionLetter(BoardContext& cx, int toByte) {
    // White only matters for a plain to-square; a negative to-byte names its own colour, and just
    // the type is read here.
    switch (PromotionKindOf(cx, toByte, White)->type) {
        case RookType: return 'r';
        case BishopType: return 'b';
        default: return 'n';
    }
}

int ReadSquare(const char* text) {
    const int file = text[0] - 'a', rank = text[1] - '1';
    if (file < 0 || file > 7 || rank < 0 || rank > 7) return -1;
    return MakeSquare(file, rank);
}

}  // namespace

MoveText MoveToText(BoardContext& cx, Move move, bool moverIsPawn) {
    // Zero-filling supplies the terminator after four or five characters.
    MoveText result{};
    if (move == NullMove) {
        for (int i = 0; i < 4; ++i) result.text[i] = '0';
        return result;
    }
    const int toByte = ToByteOf(move);
    const Square to = DecodeToSquare(toByte);
    WriteSquare(result.text, FromSquareOf(move));
    WriteSquare(result.text + 2, to);
    if (toByte < 0)
        result.text[4] = UnderPromotionLetter(cx, toByte);
    else if (moverIsPawn && (RankOf(to) == 0 || RankOf(to) == 7))
        result.text[4] = 'q';
    return result;
}

MoveText MoveTextOnBoard(BoardContext& cx, Move move) {
    return MoveToText(cx, move, cx.board.Board[FromSquareOf(move)]->type == PawnType);
}

bool ParseMoveText(const char* text, Move& move) {
    if (text == nullptr) return false;
    if (text[0] == '0' && text[1] == '0' && text[2] == '0' && text[3] == '0' && text[4] == '\0') {
        move = NullMove;
        return true;
    }
    // Stopping at the first terminator keeps shorter strings from being read past their end.
    for (int i = 0; i < 4; ++i)
        if (text[i] == '\0') return false;
    const int from = ReadSquare(text), to = ReadSquare(text + 2);
    if (from < 0 || to < 0) return false;
    int toByte = to;
    if (text[4] != '\0') {
        if (text[5] != '\0') return false;
        const bool lastRank = RankOf(to) == 7, firstRank = RankOf(to) == 0;
        if (!lastRank && !firstRank) return false;
        int shift;
        switch (std::tolower(static_cast<unsigned char>(text[4]))) {
            case 'q': shift = 0; break;
            case 'r': shift = 0x10; break;
            case 'b': shift = 0x20; break;
            case 'n': shift = 0x30; break;
            default: return false;
        }
        // The shift leaves the board on the mover's side: e8 is 0x74, so "e7e8r" gives 0x84,
        // negative as a signed byte, while "e2e1r" gives 0x04 - 0x10 = -12.
        toByte = lastRank ? to + shift : to - shift;
    }
    move = MakeMoveValue(from, toByte);
    return true;
}

}  // namespace vigil
