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

#ifndef VIGIL_VERSION
// Used only when the build does not define VIGIL_VERSION.
#define VIGIL_VERSION "dev"
#endif

// Goes to stderr after a bad argument, whereas the help text goes to stdout because the user asked
// for it.
constexpr const char* UsageText =
    "usage: vigil [--module PATH] [bench [DEPTH [THREADS]]]\n       vigil --version | --help | -h\n";

constexpr const char* HelpText =
    "Vigil, a chess engine for the Universal Chess Interface (UCI).\n"
    "\n"
    "Started without arguments it reads UCI commands on standard input and\n"
    "answers on standard output: add the command 'vigil' to a chess GUI as a\n"
    "UCI engine (for xboard, through polyglot). Typed by hand:\n"
    "\n"
    "  uci                          the engine's name and options\n"
    "  position startpos moves e2e4 set a position (or: position fen FEN [moves ...])\n"
    "  go depth 8                   think 8 plies deep (also: movetime MS, nodes N,\n"
    "                               wtime/btime/winc/binc MS, infinite, then stop)\n"
    "  go perft 4                   count the moves 4 plies deep\n"
    "  d                            show the board, its FEN and key\n"
    "  eval                         show the evaluation and its main terms\n"
    "  bench                        run the bench\n"
    "  quit                         end (so does the end of input)\n"
    "\n"
    "Options:\n"
    "  --module PATH   load the engine module from PATH\n"
    "  bench [DEPTH [THREADS]]\n"
    "                  search the bench positions (default depth 12) and print\n"
    "                  their node count, 'Nodes searched: N', the same on every machine\n"
    "                  on one thread (the default), and the nodes per second\n"
    "  --version       print the version and exit\n"
    "  --help, -h      print this help and exit\n"
    "\n"
    "The manual page, vigil(6), lists every command and option.\n";

// Returns the exit code for bad arguments, so that main can print and return in one statement.
// Code 1 is kept for a module that cannot be found or loaded.
int Usage() {
    std::fputs(UsageText, stderr);
    return 2;
}

// The module when no --module was given; says where it looked when none of
// the places holds it.
std::string DefaultModule() {
    using vigil::uci::EngineModule;
    // An empty path is also the return value on failure. The message is printed here, so main only
    // has to exit.
    std::string path = EngineModule::FindDefault();
    if (path.empty()) {
        std::string tried;
        for (const std::string& candidate : EngineModule::CandidatePaths())
            tried += (tried.empty() ? "" : ", ") + candidate;
        std::fprintf(stderr, "vigil: cannot find the engine module (looked for %s); --module PATH names it\n",
                     tried.c_str());
    }
    return path;
}

}  // namespace

// Reads the arguments, settles the module path, then either runs the bench or starts a session and
// feeds it lines. The locals are destroyed in reverse order, so the engine, declared before the
// session, outlives it; the session is built on the engine's operations and must not be left
// without them.
int main(int argc, char** argv) {
    using namespace vigil::uci;
    std::string modulePath;
    const char* benchDepth = nullptr;
    const char* benchThreads = nullptr;
    bool bench = false;
    for (int i = 1; i < argc; ++i) {
        // Accepted only as the sole argument; next to anything else it falls through to the
        // unknown argument branch.
        if (std::strcmp(argv[i], "--version") == 0 && argc == 2) {
            std::printf("Vigil %s\n", VIGIL_VERSION);
            return 0;
        } else if ((std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) && argc == 2) {
            std::fputs(HelpText, stdout);
            return 0;
        } else if (std::strcmp(argv[i], "--module") == 0 && i + 1 < argc) {
            modulePath = argv[++i];
        } else if (std::strcmp(argv[i], "bench") == 0 && argc - i <= 3) {
            bench = true;
            if (i + 1 < argc) benchDepth = argv[++i];
            if (i + 1 < argc) benchThreads = argv[++i];
        } else {
            std::fprintf(stderr, "vigil: unknown argument '%s'\n", argv[i]);
            return Usage();
        }
    }
    if (modulePath.empty()) {
        modulePath = DefaultModule();
        if (modulePath.empty()) return 1;
    }
    // RunBench gets the path, not an engine, and loads the module itself; this therefore comes
    // before the load below.
    if (bench) return RunBench(modulePath, benchDepth, benchThreads);

    // Value initialisation makes every callback null until it is set.
    vigil::HostCallbacks callbacks{};
    Searcher::FillCallbacks(callbacks);
    // Set after FillCallbacks so that this probe is the one the engine receives, and before Load,
    // which passes the table to EngineInit.
    callbacks.ProbeEndgame = tablebases::Probe;
    std::string error;
    auto engine = EngineModule::Load(modulePath, callbacks, error);
    if (!engine) {
        std::fprintf(stderr, "vigil: cannot load the engine module: %s\n", error.c_str());
        return 1;
    }

    Writer out(stdout);
    Session session(engine->operations(), out);
    // The session can have the engine started again with another callback table. The lambda holds
    // `engine` by reference, which is sound because that variable lives until main returns.
    session.EnableBench([&engine](const vigil::HostCallbacks& table) { engine->Reinitialise(table); });
    auto input = platform::StandardInputReader();
    std::string line;
    for (;;) {
        // A last line without a newline is still returned as a line; false comes only when nothing
        // is left. EndOfInput is then called, which does not happen when Handle ends the loop.
        if (!input->ReadLine(line)) {
            session.EndOfInput();
            break;
        }
        if (!session.Handle(line)) break;
    }
    return 0;
}
