// Runs vigil-tool as a user would and collects what it printed.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace vigil::testing_support {

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs vigil-tool with arguments already quoted for the shell; stderr goes
// to a temporary file so that both streams can be checked.
inline ToolRun RunTool(const std::string& arguments) {
    char errPath[] = "/tmp/vigil-tool-err-XXXXXX";
    const int fd = mkstemp(errPath);
    EXPECT_GE(fd, 0);
    close(fd);
    const std::string command = std::string(VIGIL_BUILD_DIR) + "/vigil-tool " + arguments + " 2>" + errPath;
    ToolRun run{-1, {}, {}};
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* err = std::fopen(errPath, "r")) {
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, err)) > 0;) run.err.append(buffer, n);
        std::fclose(err);
    }
    std::remove(errPath);
    return run;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace vigil::testing_support
