// Runs a program of the build as a user would and collects what it prints.
// One implementation per platform (child_process_posix.cpp,
// child_process_windows.cpp); the build picks the one that fits.
#pragma once

#include <string>
#include <vector>

namespace vigil::testing_support {

struct ProcessRun {
    int exitCode = -1;  // -1 when the program could not be started or did not exit normally
    std::string out;    // standard output, with line ends written as "\n"
    std::string err;    // standard error, the same
};

// Runs `program` with `arguments`, each handed over as one argument
// unchanged, `input` as its standard input, and waits for it to end.
ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& input = {});

// Splits a command line written as in a shell into its words: blanks
// separate words, '...' and "..." quote (without escapes).
std::vector<std::string> SplitWords(const std::string& text);

}  // namespace vigil::testing_support
