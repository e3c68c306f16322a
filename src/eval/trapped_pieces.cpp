// Fixed penalties for a bishop or knight on a square where one enemy pawn
// can shut it in: a bishop on a2 behind a pawn on b3, a knight in the corner
// in front of a rook pawn, and their mirror images.
#include "board/board.h"
#include "eval/passes.h"
#include "eval/table_terms.h"

namespace vigil {

namespace {

struct TrapRule {
    Square pawn;       // where the trapping pawn stands
    int pawnColour;    // its colour; the trapped piece is of the other colour
    Square piece;      // the square that becomes a trap
    int pieceType;
    int32_t term;
};

constexpr TrapRule TrapRules[] = {
    {0x21, White, 0x10, BishopType, -35},  // b3: bishop a2
    {0x26, White, 0x17, BishopType, -35},  // g3: bishop h2
    {0x51, Black, 0x60, BishopType, -35},  // b6: bishop a7
    {0x56, Black, 0x67, BishopType, -35},  // g6: bishop h7
    {0x31, White, 0x20, BishopType, -25},  // b4: bishop a3
    {0x36, White, 0x27, BishopType, -25},  // g4: bishop h3
    {0x41, Black, 0x50, BishopType, -25},  // b5: bishop a6
    {0x46, Black, 0x57, BishopType, -25},  // g5: bishop h6
    {0x10, White, 0x00, KnightType, -35},  // a2: knight a1
    {0x17, White, 0x07, KnightType, -35},  // h2: knight h1
    {0x60, Black, 0x70, KnightType, -35},  // a7: knight a8
    {0x67, Black, 0x77, KnightType, -35},  // h7: knight h8
};

}  // namespace

void PenaliseTrappedPieces(EvalContext& cx) {
    for (const TrapRule& rule : TrapRules)
        if (HasPawnOf(cx, rule.pawnColour, rule.pawn)) AddTableTerm(cx, rule.pieceType, -rule.pawnColour, rule.piece, rule.term);
}

}  // namespace vigil
