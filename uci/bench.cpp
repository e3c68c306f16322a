#include "bench.h"

#include <charconv>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "bench_positions.h"
#include "engine_module.h"
#include "platform.h"
#include "rules.h"
#include "session.h"

namespace vigil::uci {

namespace {

// What the callbacks saw of the current think (the search thread writes,
// the main thread reads after joining it).
struct BenchReport {
    uint32_t nodes = 0;
    uint16_t firstMove = NullMove;
} Report;

int BenchReportLine(int, int, int, int, const uint16_t* line, int) {
    if (line != nullptr) Report.firstMove = line[0];
    return 0;
}
void BenchReportNodes(int nodes) { Report.nodes = static_cast<uint32_t>(nodes); }
// The engine's timer is never armed by a fixed-depth think.
int BenchSetTimer(int) { return 0; }

bool ReadDepth(const char* text, int& depth) {
    if (text == nullptr) return true;
    const char* end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, depth);
    return error == std::errc() && stop == end && depth >= 1 && depth <= bench::MaxDepth;
}

std::string MoveText(const char* position, uint16_t move) {
    GamePosition game;
    std::string error;
    if (!rules::PositionFromFen(position, game, error)) return "none";
    const std::vector<std::string> text = rules::LegalPrefix(rules::TakeSnapshot(game), &move, 1);
    return text.empty() ? "none" : text[0];
}

}  // namespace

int RunBench(const std::string& modulePath, const char* depthText) {
    int depth = bench::DefaultDepth;
    if (!ReadDepth(depthText, depth)) {
        std::fprintf(stderr, "vigil: bench DEPTH must be a whole number from 1 to %d\n", bench::MaxDepth);
        return 2;
    }
    // The same host as vigil-tool bench: no endgame tables, no current-move
    // reports; only the node count and the line are taken.
    HostCallbacks callbacks{};
    callbacks.SetTimer = BenchSetTimer;
    callbacks.ReportLine = BenchReportLine;
    callbacks.ReportNodes = BenchReportNodes;
    std::string error;
    auto module = EngineModule::Load(modulePath, callbacks, error);
    if (!module) {
        std::fprintf(stderr, "vigil: cannot load the engine module: %s\n", error.c_str());
        return 1;
    }
    const EngineFunctions& engine = module->operations();

    using Clock = std::chrono::steady_clock;
    uint64_t totalNodes = 0;
    Clock::duration totalTime{};
    int failed = 0;
    // One search thread runs every think, on a stack filled with a pattern
    // first so that its deepest use can be read afterwards.
    auto thread = platform::StartThread(
        SearchStackBytes,
        [&] {
            for (int i = 0; i < bench::PositionCount && failed == 0; ++i) {
                engine.FreeHash();
                if (engine.NewGame(0, 5) == 0 || engine.SetPosition(bench::Positions[i]) != 0) {
                    failed = i + 1;
                    break;
                }
                engine.SetTimeControl(TimeControlType::FixedDepth, depth, 0, 0, 0);
                Report = BenchReport{};
                const Clock::time_point start = Clock::now();
                engine.Go(1, 0);
                totalTime += Clock::now() - start;
                totalNodes += Report.nodes;
                std::printf("%2d/%d nodes %10u bestmove %-5s %s\n", i + 1, bench::PositionCount, Report.nodes,
                            MoveText(bench::Positions[i], Report.firstMove).c_str(), bench::Positions[i]);
                std::fflush(stdout);
            }
        },
        true);
    if (!thread) {
        std::fprintf(stderr, "vigil: cannot start the search thread\n");
        return 1;
    }
    thread->Join();
    if (failed != 0) {
        std::fprintf(stderr, "vigil: bench position %d cannot be set up\n", failed);
        return 1;
    }
    const std::size_t deepestStack = thread->StackUsed();
    engine.FreeHash();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(totalTime).count();
    std::printf("\nDeepest search stack: %zu bytes of %zu\n", deepestStack, SearchStackBytes);
    std::printf("Nodes searched: %" PRIu64 "\n", totalNodes);
    std::printf("Time (ms): %" PRId64 "\n", ms);
    std::printf("Nodes/second: %" PRIu64 "\n", ms > 0 ? totalNodes * 1000 / static_cast<uint64_t>(ms) : totalNodes);
    return 0;
}

}  // namespace vigil::uci
