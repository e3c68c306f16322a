/*
 * Turns a depth argument into a checked number, then drives the caller's set-up and think
 * functions over the table and sums what they return. The engine is reached only through those two
 * functions.
 */
#include "bench_run.h"

#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "bench_positions.h"

namespace vigil::bench {

bool ReadDepth(const char* text, int& depth) {
    // from_chars leaves depth alone when it finds no number, so "abc" returns false with the
    // default still in place; "12x" fails because the parse stops before the end.
    depth = DefaultDepth;
    if (text == nullptr) return true;
    const char* end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, depth);
    return error == std::errc() && stop == end && depth >= 1 && depth <= MaxDepth;
}

int RunPositions(int depth, const SetUpFunction& setUp, const ThinkFunction& think, Totals& totals) {
    using Clock = std::chrono::steady_clock;
    Clock::duration time{};
    for (int i = 0; i < PositionCount; ++i) {
        // Stopping here leaves totals.ms unwritten, though totals.nodes already includes the
        // earlier positions.
        if (!setUp(Positions[i])) return i + 1;
        const Clock::time_point start = Clock::now();
        const PositionResult result = think(depth);
        time += Clock::now() - start;
        totals.nodes += result.nodes;
        std::printf("%2d/%d nodes %10u bestmove %-5s %s\n", i + 1, PositionCount, result.nodes,
                    result.bestMove.c_str(), Positions[i]);
        std::fflush(stdout);
    }
    // Rounded down once, after summing: 32 thinks of 0.6 ms give 19, not 0.
    totals.ms = std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
    return 0;
}

void PrintTotals(const Totals& totals) {
    std::printf("Nodes searched: %" PRIu64 "\n", totals.nodes);
    std::printf("Time (ms): %" PRId64 "\n", totals.ms);
    std::printf("Nodes/second: %" PRIu64 "\n",
                totals.ms > 0 ? totals.nodes * 1000 / static_cast<uint64_t>(totals.ms) : totals.nodes);
}

}  // namespace vigil::bench
