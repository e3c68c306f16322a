// The evaluation's state of one search: what more than one pass of the
// full evaluation reads (phase flags, per-file pawn tables, king homes and
// targets, the passed-pawn table in force, square control), all rebuilt by
// every full evaluation, and what the think and the host set (the opening
// noise, the draw tendency, the contempt). Also the constant tables they are
// built on, which stay plain constants.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/types.h"

namespace vigil {

// Phase -----------------------------------------------------------------------

// NonPawnMaterial at or above this is the middlegame, below it the endgame.
constexpr int32_t MiddlegameMaterial = 2104;
inline bool IsMiddlegame(const BoardState& board) { return board.NonPawnMaterial >= MiddlegameMaterial; }

// Per-file terms ----------------------------------------------------------------

// Passed-pawn values by rank counted from the owner's side (0 = own back rank).
extern const int32_t NormalPassedTable[8];
extern const int32_t FewPiecesPassedTable[8];
extern const int32_t BareKingPassedTable[8];
extern const int32_t FlatPassedTable[8];

// One colour's pawns on one file. For white: lowest and highest pawn rank,
// the rank from which a square is passed, and the rank where an enemy pawn
// stops the file; for black the same seen from black's side.
struct PawnFileRecord {
    int32_t rearRank;
    int32_t frontRank;
    int32_t blockRank;
    int32_t stopRank;
};

// Files -1..8; the records of files -1 and 8 keep their start values so that
// neighbour lookups need no bounds check.
struct PawnFileRecords {
    PawnFileRecord records[10];
    PawnFileRecord& operator[](int file) { assert(file >= -1 && file <= 8); return records[file + 1]; }
    const PawnFileRecord& operator[](int file) const { assert(file >= -1 && file <= 8); return records[file + 1]; }
};

// Kings ---------------------------------------------------------------------------

// Square colour ((rank + file) & 1) of a side's single bishop, or NoBishopColour.
constexpr int32_t NoBishopColour = -1;

// Constant tables -----------------------------------------------------------------

// Closeness of a square to a 2 x 2 block whose upper right square is the
// target, indexed by the difference square - target (7 near, 0 far).
struct ClosenessValues {
    int8_t values[239];
};
extern const ClosenessValues ClosenessTable;
inline int32_t Closeness(int difference) {
    assert(difference >= -119 && difference <= 119);
    return ClosenessTable.values[difference + 119];
}

// Value bonus of the pawns for an imbalance in pawn count: 0 for -1..1, else 4.
int32_t PawnCountBonus(int whiteMinusBlackPawns);

// Square control --------------------------------------------------------------------

// Per-square facts about pawns and protected minor pieces.
namespace BoardFlag {
constexpr uint16_t WhitePawnAttacks = 0x1;
constexpr uint16_t BlackPawnAttacks = 0x2;
constexpr uint16_t Centre = 0x4;  // d4, e4, d5, e5 in the middlegame
constexpr uint16_t WhitePawn = 0x20;
constexpr uint16_t BlackPawn = 0x40;
constexpr uint16_t WhiteProtectedMinor = 0x80;
constexpr uint16_t BlackProtectedMinor = 0x100;
}  // namespace BoardFlag

// Bits of SideInfo::squareFlags, per colour and square.
namespace SquareFlag {
constexpr uint8_t PawnReach = 0x1;       // an own pawn can capture here now or after an advance
constexpr uint8_t Guarded = 0x2;         // an own pawn stands on or attacks it, or an own piece stands on it
constexpr uint8_t Covered = 0x4;         // an enemy pawn attacks or stands on it, or own pawns cover it
constexpr uint8_t PassedAdvanced = 0x8;  // passed for this colour, on its fourth rank or beyond
constexpr uint8_t PawnProtected = 0x10;  // an own pawn attacks it and no enemy pawn does
}  // namespace SquareFlag


// The state ------------------------------------------------------------------------

// The contempt the engine is loaded with, and offers the host as its default.
constexpr int32_t DefaultContempt = 0;

struct EvalState {
    // Phase. At least one queen of either colour is on the board.
    bool QueensOn = false;
    // Endgame, and the other side has no queen, or no rook and at most one minor.
    bool WhiteKingActive = false;
    bool BlackKingActive = false;
    bool BothKingsActive = false;

    // Pressure a side's rooks put on a file: indexed [SideIndex(side)][file].
    int32_t RookPressure[2][8] = {};
    // The passed-pawn table in force; always points at one of the four above.
    const int32_t* PassedPawnTable = NormalPassedTable;
    // Indexed by SideIndex(colour).
    PawnFileRecords PawnFileSummary[2] = {};

    // The squares on which each king's shelter is judged, or NoSquare.
    Square WhiteKingHome = NoSquare;
    Square BlackKingHome = NoSquare;
    // What the driver hands to the square loop: where each king table pulls
    // to and how hard (negative weights push away from the target).
    Square WhiteKingTarget = SqE5;
    Square BlackKingTarget = SqE5;
    int32_t WhiteKingWeight = 0;
    int32_t BlackKingWeight = 0;
    // Square colour of a side's single bishop, or NoBishopColour.
    int32_t WhiteBishopColour = NoBishopColour;
    int32_t BlackBishopColour = NoBishopColour;
    // The side has nothing but its king and pawns.
    bool WhiteBare = false;
    bool BlackBare = false;
    // Material balance from white's view with pawns counted 63 (endgame only).
    int32_t Balance = 0;

    // How much reaching a square is worth to a colour: white's value at s,
    // black's at s + 8.
    int32_t ControlValue[128] = {};
    // Per-square BoardFlag bits.
    uint16_t BoardFlags[128] = {};

    // Base of the search's futility margin, by phase.
    int32_t FutilityBase = 0;

    // Set by the think: a small random offset (-2..2) added to the
    // side-to-move bonus early in a game, and the strength of the pull
    // toward a draw score after many reversible moves.
    int32_t OpeningNoise = 0;
    int32_t DrawTendency = 0;

    // The host's option 4, kept nowhere else: the contempt, added to the
    // full evaluation's total for the engine's colour (EngineColour), taken
    // off for the other.
    int32_t Contempt = DefaultContempt;
};

// What the functions of the evaluation are handed: the board model and the
// evaluation's state of the search they serve.
struct EvalContext : BoardContext {
    EvalState eval;
};

// Resets the evaluation's state to the module's load-time values. Nothing
// but the noise, the draw tendency and the contempt outlives a full
// evaluation, which rebuilds the rest.
void ResetEvaluationState(EvalState& eval);

}  // namespace vigil
