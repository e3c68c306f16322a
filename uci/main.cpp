// vigil: the UCI front end. Loads the engine module, then reads UCI commands
// from standard input until `quit` or the end of input.
#include <cstdio>
#include <cstring>
#include <string>

#include "bench.h"
#include "engine_module.h"
#include "output.h"
#include "platform.h"
#include "searcher.h"
#include "session.h"
#include "tablebases.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: vigil [--module PATH] [bench [DEPTH]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vigil::uci;
    std::string modulePath = EngineModule::DefaultPath();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--module") == 0 && i + 1 < argc) {
            modulePath = argv[++i];
        } else if (std::strcmp(argv[i], "bench") == 0 && argc - i <= 2) {
            return RunBench(modulePath, i + 1 < argc ? argv[i + 1] : nullptr);
        } else {
            std::fprintf(stderr, "vigil: unknown argument '%s'\n", argv[i]);
            return Usage();
        }
    }

    vigil::HostCallbacks callbacks{};
    Searcher::FillCallbacks(callbacks);
    callbacks.ProbeEndgame = tablebases::Probe;
    std::string error;
    auto engine = EngineModule::Load(modulePath, callbacks, error);
    if (!engine) {
        std::fprintf(stderr, "vigil: cannot load the engine module: %s\n", error.c_str());
        return 1;
    }

    Writer out(stdout);
    Session session(engine->operations(), out);
    auto input = platform::StandardInputReader();
    std::string line;
    for (;;) {
        if (!input->ReadLine(line)) {
            session.EndOfInput();
            break;
        }
        if (!session.Handle(line)) break;
    }
    return 0;
}
