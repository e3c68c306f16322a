// Small helpers for writing terms into the piece-square tables. Entries are
// 16-bit: every addition is stored back as a 16-bit value, so a sum that
// leaves the range wraps exactly as a 16-bit store does.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/types.h"
#include "eval/eval_state.h"

namespace vigil {

// The entry of `colour`'s table of piece type `type` for square `s`.
inline int16_t& PieceTableEntry(EvalContext& cx, int type, int colour, Square s) {
    assert(IsOnBoard(s) && (colour == White || colour == Black));
    return cx.board.SquareTableBlockOf(type)[colour > 0 ? s : s + 8];
}

inline void AddToEntry(int16_t& entry, int32_t value) { entry = static_cast<int16_t>(entry + value); }

inline void AddTableTerm(EvalContext& cx, int type, int colour, Square s, int32_t value) {
    AddToEntry(PieceTableEntry(cx, type, colour, s), value);
}

// The same term for the queen, rook, bishop and knight tables of a colour.
inline void AddPieceTerm(EvalContext& cx, int colour, Square s, int32_t value) {
    for (int type = KnightType; type <= QueenType; ++type) AddTableTerm(cx, type, colour, s, value);
}

inline bool HasWhitePawn(EvalContext& cx, Square s) { return cx.board.Board[s]->code == WhitePawnCode; }
inline bool HasBlackPawn(EvalContext& cx, Square s) { return cx.board.Board[s]->code == BlackPawnCode; }
inline bool HasPawnOf(EvalContext& cx, int colour, Square s) { return colour > 0 ? HasWhitePawn(cx, s) : HasBlackPawn(cx, s); }

// d4, e4, d5 and e5.
constexpr bool IsCentreSquare(Square s) { return s == 0x33 || s == 0x34 || s == 0x43 || s == 0x44; }

}  // namespace vigil
