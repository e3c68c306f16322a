#include "bench.h"

#include <cstdio>
#include <cstdlib>

#include "bench_positions.h"
#include "bench_run.h"
#include "engine_module.h"
#include "platform.h"
#include "rules.h"
#include "search/helper_threads.h"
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

// A thread count from 1 to MaxSearchThreads, written as a whole number.
bool ReadThreads(const char* text, int& threads) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > MaxSearchThreads) return false;
    threads = static_cast<int>(value);
    return true;
}

std::string MoveText(const char* position, uint16_t move) {
    GamePosition game;
    std::string error;
    if (!rules::PositionFromFen(position, game, error)) return "none";
    const std::vector<std::string> text = rules::LegalPrefix(rules::TakeSnapshot(game), &move, 1);
    return text.empty() ? "none" : text[0];
}

}  // namespace

HostCallbacks BenchCallbacks() {
    // The same host as vigil-tool bench: no endgame tables, no current-move
    // reports; only the node count and the line are taken.
    HostCallbacks callbacks{};
    callbacks.SetTimer = BenchSetTimer;
    callbacks.ReportLine = BenchReportLine;
    callbacks.ReportNodes = BenchReportNodes;
    return callbacks;
}

int RunBench(const std::string& modulePath, const char* depthText, const char* threadsText) {
    int depth;
    if (!bench::ReadDepth(depthText, depth)) {
        std::fprintf(stderr, "vigil: bench DEPTH must be a whole number from 1 to %d\n", bench::MaxDepth);
        return 2;
    }
    int threads = 1;
    if (threadsText != nullptr && !ReadThreads(threadsText, threads)) {
        std::fprintf(stderr, "vigil: bench THREADS must be a whole number from 1 to %d\n", MaxSearchThreads);
        return 2;
    }
    std::string error;
    auto module = EngineModule::Load(modulePath, BenchCallbacks(), error);
    if (!module) {
        std::fprintf(stderr, "vigil: cannot load the engine module: %s\n", error.c_str());
        return 1;
    }
    return RunBenchOn(module->operations(), depth, threads);
}

int RunBenchOn(const EngineFunctions& engine, int depth, int threads) {
    bench::Totals totals;
    int failed = 0;
    if (threads > 1) {
        int32_t options[7];
        engine.GetDefaultOptions(options);
        options[3] = threads;  // the search threads
        engine.SetOptions(options);
    }
    // One search thread runs every think, on a stack filled with a pattern
    // first so that its deepest use can be read afterwards.
    auto thread = platform::StartThread(
        SearchStackBytes,
        [&] {
            const char* current = nullptr;
            const auto setUp = [&](const char* position) {
                current = position;
                engine.FreeHash();
                return engine.NewGame(0, 5) != 0 && engine.SetPosition(position) == 0;
            };
            const auto think = [&](int thinkDepth) {
                engine.SetTimeControl(TimeControlType::FixedDepth, thinkDepth, 0, 0, 0);
                Report = BenchReport{};
                engine.Go(1, 0);
                return bench::PositionResult{Report.nodes, MoveText(current, Report.firstMove)};
            };
            failed = bench::RunPositions(depth, setUp, think, totals);
        },
        true);
    if (!thread) {
        std::fprintf(stderr, "vigil: cannot start the search thread\n");
        return 1;
    }
    thread->Join();
    engine.FreeHash();
    if (failed != 0) {
        std::fprintf(stderr, "vigil: bench position %d cannot be set up\n", failed);
        return 1;
    }
    const std::size_t deepestStack = thread->StackUsed();
    std::printf("\nDeepest search stack: %zu bytes of %zu\n", deepestStack, SearchStackBytes);
    if (threads > 1) std::printf("Threads: %d\n", threads);
    bench::PrintTotals(totals);
    std::fflush(stdout);
    return 0;
}

}  // namespace vigil::uci
