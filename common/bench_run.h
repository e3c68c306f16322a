// The bench loop that `vigil bench` and `vigil-tool bench` share: each
// position after a new game, a fixed-depth think, one line per position and
// the totals whose node count is the engine's behaviour signature.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vigil::bench {

// What the think of one position gave.
struct PositionResult {
    uint32_t nodes = 0;
    std::string bestMove = "none";  // long algebraic text
};

struct Totals {
    uint64_t nodes = 0;
    int64_t ms = 0;  // the thinks' time alone, without the set-ups
};

// Reads the DEPTH argument: a whole number from 1 to MaxDepth (null: the
// default depth). False for anything else.
bool ReadDepth(const char* text, int& depth);

// Starts a new game on `position`; false when it cannot be set up.
using SetUpFunction = std::function<bool(const char* position)>;
// Thinks at `depth` on the position set up last.
using ThinkFunction = std::function<PositionResult(int depth)>;

// Runs every bench position: sets it up, times its think and prints its line
// ("n/N nodes ... bestmove ... position"). Returns 0, or the number
// (1-based) of the first position that could not be set up.
int RunPositions(int depth, const SetUpFunction& setUp, const ThinkFunction& think, Totals& totals);

// Prints "Nodes searched: N", "Time (ms): T" and "Nodes/second: X".
void PrintTotals(const Totals& totals);

}  // namespace vigil::bench
