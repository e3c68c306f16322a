// Runs vigil-tool as a user would and collects what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace vigil::testing_support {

using ToolRun = ProcessRun;

// Runs vigil-tool with arguments written as on a shell's command line
// ('...' and "..." quote); stdout and stderr are kept apart.
inline ToolRun RunTool(const std::string& arguments) { return RunProcess(VIGIL_TOOL_PATH, SplitWords(arguments)); }

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace vigil::testing_support
