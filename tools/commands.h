// The subcommands of vigil-tool. Each takes the arguments after its name and
// returns the process exit code (0 success, 2 bad input).
#pragma once

namespace vigil::tool {

int RunPerft(int argc, char** argv);
int RunMoves(int argc, char** argv);
int RunCaptures(int argc, char** argv);
int RunEval(int argc, char** argv);
int RunEvalBench(int argc, char** argv);
int RunSearch(int argc, char** argv);
int RunBench(int argc, char** argv);

// Prints a one-line error on stderr and returns the bad-input exit code.
int BadInput(const char* message);

// Sets up the engine for a fresh game on the given position text (null: the
// start position) with default options. Returns false for a bad text.
bool SetUpToolPosition(const char* text);

}  // namespace vigil::tool
