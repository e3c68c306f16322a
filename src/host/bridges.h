// The bridges from the engine-side hooks to the host's callbacks.
#pragma once

#include <cstdint>

#include "board/search_node.h"
#include "board/types.h"
#include "host/engine_api.h"
#include "search/search_state.h"

namespace vigil {

constexpr int BoardImageSize = 64;

// Byte i describes rank i / 8, file i % 8: 0 empty, piece type - 6, plus 8
// for a black piece (white pawn 1 .. white king 6, black pawn 9 .. king 14).
void BuildBoardImage(const BoardState& board, uint8_t image[BoardImageSize]);

// A 0x88 square as the host's 0..63 index.
constexpr int HostSquareIndex(Square square) { return (square / 16) * 8 + square % 8; }

void LineReportBridge(SearchContext& cx, int depth, int score, const Move* line, int failHigh);
void CurrentMoveBridge(int depth, const SearchNode* node);
int BoardProbeBridge(SearchContext& cx, int side, Square epSquare, int* result);
int TimerBridge(int limit, int extendedLimit);

}  // namespace vigil
