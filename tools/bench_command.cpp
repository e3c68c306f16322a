// vigil-tool bench: fixed-depth thinks over a fixed set of positions. The
// total node count is the engine's behaviour signature: the same on every
// run, in every build and on every machine.
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "bench_positions.h"
#include "commands.h"
#include "tool_host.h"

namespace vigil::tool {

int RunBench(int argc, char** argv) {
    long depth = bench::DefaultDepth;
    if (argc > 1) return BadInput("usage: vigil-tool bench [DEPTH]");
    if (argc == 1) {
        char* end = nullptr;
        errno = 0;
        depth = std::strtol(argv[0], &end, 10);
        if (end == argv[0] || *end != '\0' || errno != 0 || depth < 1 || depth > bench::MaxDepth)
            return BadInput("DEPTH must be a whole number from 1 to 60");
    }
    using Clock = std::chrono::steady_clock;
    ToolHost host(false);
    uint64_t totalNodes = 0;
    Clock::duration totalTime{};
    for (int i = 0; i < bench::PositionCount; ++i) {
        // Every position starts a new game: nothing is carried over.
        if (!host.NewGame()) return BadInput("no memory for the transposition table");
        if (const char* error = host.SetPosition(bench::Positions[i])) return BadInput(error);
        const Clock::time_point start = Clock::now();
        const ThinkOutcome outcome = host.Think(TimeControlType::FixedDepth, static_cast<int>(depth), 1, 0);
        totalTime += Clock::now() - start;
        totalNodes += outcome.nodes;
        std::printf("%2d/%d nodes %10u bestmove %-5s %s\n", i + 1, bench::PositionCount, outcome.nodes,
                    outcome.bestText.c_str(), bench::Positions[i]);
        std::fflush(stdout);
    }
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(totalTime).count();
    std::printf("\nNodes searched: %" PRIu64 "\n", totalNodes);
    std::printf("Time (ms): %" PRId64 "\n", ms);
    std::printf("Nodes/second: %" PRIu64 "\n", ms > 0 ? totalNodes * 1000 / static_cast<uint64_t>(ms) : totalNodes);
    return 0;
}

}  // namespace vigil::tool
