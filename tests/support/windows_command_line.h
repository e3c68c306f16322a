// How a test builds a Windows command line: paths with "\" separators and
// each argument quoted so that the C runtime's parser reads it back as it
// was. Plain string work, usable on any platform.
#pragma once

#include <cstddef>
#include <string>

namespace vigil::testing_support {

// One argument as the C runtime's command-line parser reads it back:
// quoted when it has blanks or quotes, backslashes doubled before a quote.
inline std::string QuotedArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        quoted += c;
        backslashes = 0;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + '"';
}

inline std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

}  // namespace vigil::testing_support
