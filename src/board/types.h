// Core types, constants and tiny helpers shared by every part of the engine.
#pragma once

#include <cassert>
#include <cstdint>

#include "board/constants.h"

namespace vigil {

// A square is a 0x88 index: rank * 16 + file, a1 = 0x00, h8 = 0x77.
using Square = int32_t;

constexpr Square NoSquare = 12;

constexpr int White = 1;
constexpr int Black = -1;

// Piece types, shared by both colours.
constexpr int PawnType = 7;
constexpr int KnightType = 8;
constexpr int BishopType = 9;
constexpr int RookType = 10;
constexpr int QueenType = 11;
constexpr int KingType = 12;
constexpr int EmptyType = 6;

// The queen's base value: what it adds to NonPawnMaterial, and its value in
// the middlegame.
constexpr int32_t QueenValue = 606;

// Kind codes: black king 0 .. empty 6 .. white king 12.
constexpr int BlackPawnCode = 5;
constexpr int EmptyCode = 6;
constexpr int WhitePawnCode = 7;

// Squares by name, for readability where the engine names fixed squares.
constexpr Square SqA1 = 0x00, SqB1 = 0x01, SqC1 = 0x02, SqD1 = 0x03, SqE1 = 0x04,
                 SqF1 = 0x05, SqG1 = 0x06, SqH1 = 0x07;
constexpr Square SqA8 = 0x70, SqB8 = 0x71, SqC8 = 0x72, SqD8 = 0x73, SqE8 = 0x74,
                 SqF8 = 0x75, SqG8 = 0x76, SqH8 = 0x77;
constexpr Square SqE5 = 0x44;

constexpr bool IsOnBoard(int square) { return square >= 0 && square <= 0x77 && (square & 0x88) == 0; }
constexpr int FileOf(Square square) { return square & 7; }
constexpr int RankOf(Square square) { return square >> 4; }
constexpr Square MakeSquare(int file, int rank) { return rank * 16 + file; }

// Move encoding --------------------------------------------------------------

constexpr Move MakeMoveValue(int from, int toByte) {
    return static_cast<Move>(((toByte & 0xFF) << 8) | (from & 0xFF));
}
constexpr int FromSquareOf(Move m) { return static_cast<int8_t>(m & 0xFF); }
constexpr int ToByteOf(Move m) { return static_cast<int8_t>(m >> 8); }

// The to-square named by a (signed) to-byte: under-promotion encodings fold
// back onto the first or last rank.
constexpr Square DecodeToSquare(int toByte) {
    if (toByte >= 0) return toByte;
    if (toByte >= -64) return toByte & 15;
    return (toByte & 15) + 0x70;
}
constexpr Square ToSquareOf(Move m) { return DecodeToSquare(ToByteOf(m)); }

// lineFlags: inherited from parent to child.
namespace LineFlag {
constexpr int32_t WhiteKingSide = 0x2;
constexpr int32_t BlackKingSide = 0x4;
constexpr int32_t WhiteQueenSide = 0x8;
constexpr int32_t BlackQueenSide = 0x10;
constexpr int32_t AllCastling = 0x1E;
constexpr int32_t WhiteCannotWin = 0x20;
constexpr int32_t BlackCannotWin = 0x40;
constexpr int32_t NoFrontierEvasion = 0x80;
constexpr int32_t HintFullCaptures = 0x100;
constexpr int32_t KingMoveReevaluates = 0x200;
constexpr int32_t DrawAdjustPending = 0x400;
constexpr int32_t Decided = 0x800;
constexpr int32_t WhiteCaptureAllowance = 0x1000;
constexpr int32_t BlackCaptureAllowance = 0x2000;
constexpr int32_t CaptureAllowances = WhiteCaptureAllowance | BlackCaptureAllowance;
}  // namespace LineFlag

// nodeFlags: of one node only, cleared for every new child.
namespace NodeFlag {
constexpr int32_t Special = 0x1;
constexpr int32_t ThreatIgnored = 0x2;
constexpr int32_t EnPassant = 0x4;
constexpr int32_t ThreatKnown = 0x8;
constexpr int32_t PromotionThreat = 0x10;
constexpr int32_t ReducedTactical = 0x40;
constexpr int32_t MateThreat = 0x80;
constexpr int32_t NoAutoRecapture = 0x100;
constexpr int32_t NullWindow = 0x200;
constexpr int32_t Extended = 0x400;
constexpr int32_t NoThreatFound = 0x800;
constexpr int32_t PawnEndingBoundary = 0x1000;
constexpr int32_t FullyEvaluated = 0x4000;
constexpr int32_t HintPushed = 0x8000;
}  // namespace NodeFlag

}  // namespace vigil
