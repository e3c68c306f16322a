// The constants that the engine and its hosts share: scores, lines, moves,
// time-control types and think modes. engine_api.h brings them to every
// host, so the front end, the tools and the fuzz targets name them as the
// engine does.
#pragma once

#include <cstdint>

namespace vigil {

// A move: from-square in the low byte, to-byte in the high byte (both signed
// 8-bit inside the move); under-promotions shift the to-square off the board.
using Move = uint16_t;
// No move; also the null move of the threat search. Both its squares are 12,
// a square off the board.
constexpr Move NullMove = 0x0C0C;

// Scores: 0 is a draw; MaxScore stands for a position in which a king can be
// captured; a side mated at ply p scores MatedAtRoot + p; a score at or
// beyond MateBound (either sign) counts as a mate found.
constexpr int MaxScore = 9999;
constexpr int MatedAtRoot = -9998;
constexpr int MateBound = 9900;

// A line of moves: best move first, ended by NullMove when shorter; a full
// line of LineLength moves carries no terminator.
constexpr int LineLength = 19;

// The time-control types of SetTimeControl; the parameters are in seconds
// (moves where they count moves). Any other type has no timer.
namespace TimeControlType {
constexpr int32_t FixedDepth = 0;          // param1: the depth in units
constexpr int32_t AverageTime = 1;         // param1 seconds a move, on average
constexpr int32_t WholeGame = 2;           // param1 seconds for the game
constexpr int32_t WholeGameIncrement = 3;  // param1 seconds, param2 more after each move
constexpr int32_t ExactTime = 4;           // param1 seconds a move, exactly
constexpr int32_t Periods = 5;             // param1 seconds for param2 moves, then param3 for every param4
constexpr int32_t HostClock = 6;           // param1 seconds left for param2 moves (0: the rest)
}  // namespace TimeControlType

// What the engine is doing, as the host's calls during a think see it.
namespace ThinkModeValue {
constexpr int32_t Idle = 0;
constexpr int32_t OwnTime = 1;    // thinking on its own time
constexpr int32_t Pondering = 2;  // thinking on the opponent's time
}  // namespace ThinkModeValue

}  // namespace vigil
