// Fuzz target: lines of UCI input into the front end's command handling,
// with the real engine module behind it, loaded as the front end loads it.
// Every think is cut to depth 1 and every table to 64 KB, so that an input
// runs in milliseconds. The target is built without tablebases, and
// setoption lines naming tablebase folders are left out: a path is the
// user's to choose. Each input gets a new session, as a new process would.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine_module.h"
#include "fuzz_host.h"
#include "output.h"
#include "searcher.h"
#include "session.h"
#include "tablebases.h"

namespace {

constexpr size_t LongestInput = 4096;
constexpr int MostLines = 64;
constexpr uint32_t LargestTableBytes = 1 << 16;

const vigil::EngineFunctions* Module = nullptr;
vigil::EngineFunctions Shortened{};

uint32_t NewGame(uint32_t hashBytes, int probeLimit) {
    return Module->NewGame(std::min(hashBytes, LargestTableBytes), probeLimit);
}

void SetTimeControl(int, int, int, int, int) { Module->SetTimeControl(vigil::TimeControlType::FixedDepth, 1, 0, 0, 0); }

// The module's operations with the two above in their place.
const vigil::EngineFunctions& Engine() {
    static std::unique_ptr<vigil::uci::EngineModule> module = [] {
        vigil::HostCallbacks callbacks{};
        vigil::uci::Searcher::FillCallbacks(callbacks);
        callbacks.ProbeEndgame = vigil::uci::tablebases::Probe;
        std::string error;
        auto loaded = vigil::uci::EngineModule::Load(VIGIL_MODULE_PATH, callbacks, error);
        if (!loaded) std::fprintf(stderr, "cannot load %s: %s\n", VIGIL_MODULE_PATH, error.c_str());
        vigil::fuzz::Require(loaded != nullptr, "the engine module loads");
        return loaded;
    }();
    if (Module == nullptr) {
        Module = &module->operations();
        Shortened = *Module;
        Shortened.NewGame = NewGame;
        Shortened.SetTimeControl = SetTimeControl;
    }
    return Shortened;
}

// Lines left out: those naming tablebase files, and the counting commands
// whose time grows without bound with their depth.
bool LeftOut(const std::string& line) {
    return line.find("GaviotaTb") != std::string::npos || line.find("perft") != std::string::npos ||
           line.find("bench") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > LongestInput) return -1;
    const vigil::EngineFunctions& engine = Engine();
    // Options are the module's own state: each input starts from the defaults.
    int32_t defaults[7];
    engine.GetDefaultOptions(defaults);
    engine.SetOptions(defaults);

    static std::FILE* sink = std::fopen("/dev/null", "w");
    vigil::uci::Writer out(sink);
    vigil::uci::Session session(engine, out);
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int lines = 0; start < input.size() && lines < MostLines; ++lines) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(start, end - start);
        start = end + 1;
        if (LeftOut(line)) continue;
        if (!session.Handle(line)) return 0;
    }
    session.EndOfInput();
    return 0;
}
