// vigil-tool search: one think through the engine's own operations, every
// reported line printed as it arrives, then the chosen move.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "tool_host.h"

namespace vigil::tool {

namespace {

constexpr long MaxDepth = 60;
constexpr long MaxMoveTimeMs = 24L * 3600 * 1000;
constexpr long MaxLines = 99;
constexpr int DefaultDepth = 10;

// Reads a whole number from `low` to `high`; false for anything else.
bool ParseNumber(const char* text, long low, long high, long& value) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

struct SearchArguments {
    long depth = DefaultDepth;
    long moveTimeMs = 0;
    long lines = 1;
    const char* position = nullptr;
};

// Returns an error text, or null when the arguments are good.
const char* ParseArguments(int argc, char** argv, SearchArguments& arguments) {
    bool depthGiven = false, timeGiven = false, linesGiven = false;
    for (int i = 0; i < argc; ++i) {
        const char* option = argv[i];
        if (std::strcmp(option, "--depth") == 0) {
            if (depthGiven || timeGiven) return "give one --depth or one --movetime";
            if (!ParseNumber(i + 1 < argc ? argv[++i] : nullptr, 1, MaxDepth, arguments.depth))
                return "--depth needs a whole number from 1 to 60";
            depthGiven = true;
        } else if (std::strcmp(option, "--movetime") == 0) {
            if (depthGiven || timeGiven) return "give one --depth or one --movetime";
            if (!ParseNumber(i + 1 < argc ? argv[++i] : nullptr, 1, MaxMoveTimeMs, arguments.moveTimeMs))
                return "--movetime needs a whole number of milliseconds from 1 to 86400000";
            timeGiven = true;
        } else if (std::strcmp(option, "--lines") == 0) {
            if (linesGiven) return "give --lines once";
            if (!ParseNumber(i + 1 < argc ? argv[++i] : nullptr, 1, MaxLines, arguments.lines))
                return "--lines needs a whole number from 1 to 99";
            linesGiven = true;
        } else if (std::strncmp(option, "--", 2) == 0) {
            return "usage: vigil-tool search [--depth D | --movetime MS] [--lines N] [TEXT]";
        } else {
            if (arguments.position != nullptr)
                return "usage: vigil-tool search [--depth D | --movetime MS] [--lines N] [TEXT]";
            arguments.position = option;
        }
    }
    return nullptr;
}

}  // namespace

int RunSearch(int argc, char** argv) {
    SearchArguments arguments;
    if (const char* error = ParseArguments(argc, argv, arguments)) return BadInput(error);
    ToolHost host(true);
    if (!host.NewGame()) return BadInput("no memory for the transposition table");
    if (const char* error = host.SetPosition(arguments.position)) return BadInput(error);
    // The exact per-move type: the engine never stops on its own time test,
    // only when the host's timer calls TimeUp. Its seconds (rounded up) only
    // set the engine's share arithmetic; the timer runs the given milliseconds.
    const ThinkOutcome outcome =
        arguments.moveTimeMs > 0
            ? host.Think(TimeControlType::ExactTime, static_cast<int>((arguments.moveTimeMs + 999) / 1000),
                         static_cast<int>(arguments.lines), static_cast<int>(arguments.moveTimeMs))
            : host.Think(TimeControlType::FixedDepth, static_cast<int>(arguments.depth), static_cast<int>(arguments.lines), 0);
    std::printf("bestmove %s\n", outcome.bestText.c_str());
    return 0;
}

}  // namespace vigil::tool
