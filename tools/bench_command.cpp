// vigil-tool bench: fixed-depth thinks over a fixed set of positions. The
// total node count is the engine's behaviour signature: the same on every
// run, in every build and on every machine.
#include <cstdio>

#include "bench_run.h"
#include "commands.h"
#include "tool_host.h"

namespace vigil::tool {

int RunBench(int argc, char** argv) {
    if (argc > 1) return BadInput("usage: vigil-tool bench [DEPTH]");
    int depth;
    if (!bench::ReadDepth(argc == 1 ? argv[0] : nullptr, depth))
        return BadInput("DEPTH must be a whole number from 1 to 60");
    ToolHost host(false);
    const char* error = nullptr;
    // Every position starts a new game: nothing is carried over.
    const auto setUp = [&](const char* position) {
        if (!host.NewGame()) error = "no memory for the transposition table";
        else error = host.SetPosition(position);
        return error == nullptr;
    };
    const auto think = [&](int thinkDepth) {
        const ThinkOutcome outcome = host.Think(TimeControlType::FixedDepth, thinkDepth, 1, 0);
        return bench::PositionResult{outcome.nodes, outcome.bestText};
    };
    bench::Totals totals;
    if (bench::RunPositions(depth, setUp, think, totals) != 0) return BadInput(error);
    std::printf("\n");
    bench::PrintTotals(totals);
    return 0;
}

}  // namespace vigil::tool
