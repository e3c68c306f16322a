// vigil-tool evalbench: full evaluations per second over a fixed set of
// middlegame positions.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "board/search_node.h"
#include "commands.h"
#include "eval/full_evaluation.h"
#include "tool_context.h"

namespace vigil::tool {

namespace {

// The checksum and the rate depend on this list, so results can be compared only between runs over
// the same positions and the same number of calls.
const char* const BenchPositions[] = {
    "r1bqk2r/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R1BQK2R W KQkq -",
    "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP4/1PN1PN2/PB1Q1PPP/2KR1B1R W - -",
    "2kr3r/ppp2ppp/2n1b3/2b1p3/4P3/2N2N2/PPP1BPPP/R1B2RK1 B - -",
    "r4rk1/1b3ppp/pq2p3/1p1nP3/3N4/P1N5/1P3PPP/R2Q1RK1 W - -",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/2P2N1P/PPB2PP1/RNBQR1K1 W - -",
    "r1bq1rk1/pp3ppp/2nbpn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQ1RK1 W - -",
    "2rq1rk1/pb2bppp/1pn1pn2/3p4/2PP4/P1N1PN2/1PQB1PPP/R3KB1R W KQ -",
    "r3r1k1/ppq2pbp/2pp1np1/4p3/2P1P3/2N1BP2/PPQ3PP/R3KB1R W KQ -",
};

}  // namespace

int RunEvalBench(int argc, char** argv) {
    // Counted per position: the default makes 8 * 20000 = 160000 evaluations.
    long calls = 20000;
    if (argc > 1) return BadInput("evalbench takes at most one argument: the calls per position");
    if (argc == 1) {
        char* end = nullptr;
        calls = std::strtol(argv[0], &end, 10);
        // The first test catches text without a number, the second trailing characters as in
        // "100x", and the third zero and negative counts.
        if (end == argv[0] || *end != '\0' || calls <= 0) return BadInput("calls per position must be a positive number");
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration total{};
    long evaluations = 0;
    int64_t checksum = 0;
    for (const char* text : BenchPositions) {
        if (!SetUpToolPosition(text)) return BadInput("bad benchmark position");
        // The clock starts after the set-up, so only evaluation is measured.
        const Clock::time_point start = Clock::now();
        for (long i = 0; i < calls; ++i) {
            // Copied afresh for each call, so that every evaluation of a position starts from the
            // same flags.
            int32_t flags = cx.board.RootNode.lineFlags;
            // Summing and printing the scores keeps the calls from being optimised away, and shows
            // whether two runs computed the same total.
            checksum += FullEvaluation(cx, flags);
        }
        total += Clock::now() - start;
        evaluations += calls;
    }
    const double seconds = std::chrono::duration<double>(total).count();
    // A run too short for the clock to register prints a rate of 0 instead of dividing by zero.
    std::printf("%ld full evaluations of %zu middlegame positions in %.3f s: %.0f evaluations/s (checksum %lld)\n",
                evaluations, sizeof BenchPositions / sizeof BenchPositions[0], seconds,
                seconds > 0 ? evaluations / seconds : 0.0, static_cast<long long>(checksum));
    return 0;
}

}  // namespace vigil::tool
