// The engine process on POSIX systems: fork and exec with pipes for standard
// input and output; standard error goes to a temporary file.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine_process.h"

namespace vigil::uci::test {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The time left as a timeout for poll, which would take a negative number as waiting forever. A
// deadline already past gives 0, so poll only looks, which is how WaitExit drains output without
// waiting.
int RemainingMs(SteadyClock::time_point deadline) {
    auto left = std::chrono::duration_cast<Milliseconds>(deadline - SteadyClock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

// A descriptor of -1 means closed; Send, CloseInput and the destructor test for it.
struct EngineProcess::Child {
    int pid = -1;
    int input = -1, output = -1;
    std::string errorFile;
};

EngineProcess::EngineProcess(const std::vector<std::string>& arguments, const std::string& program)
    : child_(std::make_unique<Child>()) {
    // Writing to a child that has already exited then makes write fail in Send, where the default
    // signal action would end the whole test program.
    signal(SIGPIPE, SIG_IGN);
    char pattern[] = "/tmp/vigil-stderr-XXXXXX";
    int errorFd = mkstemp(pattern);
    child_->errorFile = pattern;
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) std::abort();
    child_->pid = fork();
    if (child_->pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        dup2(errorFd, STDERR_FILENO);
        // If the child kept its copy of this write end, its input would never end after
        // CloseInput.
        close(toChild[1]);
        close(fromChild[0]);
        std::vector<char*> argv;
        std::string path = program;
        argv.push_back(path.data());
        // execv wants pointers to mutable characters, so the arguments are copied into strings
        // that live until the call.
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output that
        // the fork copied from the test program.
        _exit(127);
    }
    close(errorFd);
    close(toChild[0]);
    // While this end stayed open here, reading the child's output would never report its end.
    close(fromChild[1]);
    child_->input = toChild[1];
    child_->output = fromChild[0];
}

EngineProcess::~EngineProcess() {
    // A known exit code means that PollExit has already reaped the child, and its pid may by then
    // belong to another process.
    if (!exitCode_ && child_->pid > 0) {
        kill(child_->pid, SIGKILL);
        waitpid(child_->pid, nullptr, 0);
    }
    if (child_->input >= 0) close(child_->input);
    if (child_->output >= 0) close(child_->output);
    unlink(child_->errorFile.c_str());
}

void EngineProcess::Send(const std::string& line) {
    if (child_->input < 0) return;
    const std::string text = line + "\n";
    std::size_t written = 0;
    // A pipe may take only part of the text, so the loop goes on from what was written. An error
    // drops the rest silently.
    while (written < text.size()) {
        ssize_t n = write(child_->input, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

void EngineProcess::CloseInput() {
    if (child_->input >= 0) close(child_->input);
    child_->input = -1;
}

int EngineProcess::ReadChunk(char* buffer, std::size_t size, SteadyClock::time_point deadline) {
    for (;;) {
        pollfd fd{child_->output, POLLIN, 0};
        int ready = poll(&fd, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        // A child that closed its output also counts as ready; read then returns 0, which becomes
        // -1 for the end of output.
        if (ready <= 0) return 0;
        ssize_t n = read(child_->output, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        return n <= 0 ? -1 : static_cast<int>(n);
    }
}

std::optional<int> EngineProcess::PollExit() {
    int status = 0;
    if (waitpid(child_->pid, &status, WNOHANG) != child_->pid) return std::nullopt;
    // A child ended by a signal reports 128 plus its number, so SIGKILL (9) gives 137. The status
    // can be collected only once, which is why WaitExit keeps the result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string EngineProcess::ErrorOutput() const {
    std::ifstream file(child_->errorFile);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace vigil::uci::test
