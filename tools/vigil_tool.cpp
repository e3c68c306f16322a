// vigil-tool: developer commands over the engine core.
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

// One entry serves both dispatch and the usage text, so a new command needs only a line in
// Commands.
struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* usage;
};

const Command Commands[] = {
    {"perft", vigil::tool::RunPerft, "perft [--checked] DEPTH [TEXT]"},
    {"moves", vigil::tool::RunMoves, "moves [TEXT]"},
    {"captures", vigil::tool::RunCaptures, "captures [TEXT]"},
    {"eval", vigil::tool::RunEval, "eval [--json] [TEXT]"},
    {"evalbench", vigil::tool::RunEvalBench, "evalbench [CALLS-PER-POSITION]"},
    {"search", vigil::tool::RunSearch, "search [--depth D | --movetime MS] [--lines N] [TEXT]"},
    {"bench", vigil::tool::RunBench, "bench [DEPTH]"},
};

// Returns 2, the same exit code as BadInput, so main can pass it straight on.
int Usage() {
    std::fprintf(stderr, "usage:\n");
    for (const Command& command : Commands) std::fprintf(stderr, "  vigil-tool %s\n", command.usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    // The command sees only what follows its name: for "vigil-tool perft 5", argc is 3, and
    // RunPerft gets a count of 1 with argv[0] as "5".
    for (const Command& command : Commands)
        if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
    std::fprintf(stderr, "vigil-tool: unknown command '%s'\n", argv[1]);
    return Usage();
}
