// vigil bench [DEPTH [THREADS]]: the bench of vigil-tool bench (the same
// positions, each a fixed-depth think after a new game), run through the
// loaded module on the search thread the front end uses, whose stack it
// measures; with THREADS, on that many search threads.
#pragma once

#include <string>

#include "host/engine_api.h"

namespace vigil::uci {

// Loads the module at `modulePath` and runs the bench (`threadsText` null:
// on one thread); prints one line per position, the deepest search stack,
// the threads when more than one, then `Nodes searched: N`, `Time (ms): T`
// and `Nodes/second: X`. Returns the exit code (2: bad input).
int RunBench(const std::string& modulePath, const char* depthText, const char* threadsText = nullptr);

// The callbacks the bench's thinks report to.
HostCallbacks BenchCallbacks();
// Runs the bench on an engine initialised with BenchCallbacks and prints it
// as RunBench does; the engine is left with no table. Returns the exit code.
int RunBenchOn(const EngineFunctions& engine, int depth, int threads = 1);

}  // namespace vigil::uci
