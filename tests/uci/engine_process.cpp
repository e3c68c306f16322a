#include "engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vigil::uci::test {

namespace {

using SteadyClock = std::chrono::steady_clock;

int RemainingMs(SteadyClock::time_point deadline) {
    auto left = std::chrono::duration_cast<Milliseconds>(deadline - SteadyClock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

EngineProcess::EngineProcess(const std::vector<std::string>& arguments, const std::string& program) {
    signal(SIGPIPE, SIG_IGN);
    char pattern[] = "/tmp/vigil-stderr-XXXXXX";
    int errorFd = mkstemp(pattern);
    errorFile_ = pattern;
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        dup2(errorFd, STDERR_FILENO);
        close(toChild[1]);
        close(fromChild[0]);
        std::vector<char*> argv;
        std::string path = program;
        argv.push_back(path.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(errorFd);
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
}

EngineProcess::~EngineProcess() {
    if (!exitCode_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    unlink(errorFile_.c_str());
}

void EngineProcess::Send(const std::string& line) {
    if (input_ < 0) return;
    const std::string text = line + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(input_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

void EngineProcess::CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

bool EngineProcess::ReadLine(std::string& line, SteadyClock::time_point deadline) {
    for (;;) {
        const std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            transcript_.push_back(line);
            return true;
        }
        if (outputEnded_) return false;
        pollfd fd{output_, POLLIN, 0};
        int ready = poll(&fd, 1, RemainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char chunk[4096];
        ssize_t n = read(output_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            outputEnded_ = true;
            continue;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> EngineProcess::WaitFor(const std::function<bool(const std::string&)>& wanted,
                                                  Milliseconds limit) {
    const auto deadline = SteadyClock::now() + limit;
    std::string line;
    while (ReadLine(line, deadline))
        if (wanted(line)) return line;
    return std::nullopt;
}

std::optional<std::string> EngineProcess::WaitForPrefix(const std::string& prefix, Milliseconds limit) {
    return WaitFor([&](const std::string& line) { return line.rfind(prefix, 0) == 0; }, limit);
}

std::vector<std::string> EngineProcess::Collect(Milliseconds limit) {
    const auto deadline = SteadyClock::now() + limit;
    std::vector<std::string> lines;
    std::string line;
    while (ReadLine(line, deadline)) lines.push_back(line);
    return lines;
}

int EngineProcess::WaitExit(Milliseconds limit) {
    if (exitCode_) return *exitCode_;
    const auto deadline = SteadyClock::now() + limit;
    for (;;) {
        // Keep draining the output so that the engine never blocks on it.
        std::string line;
        while (ReadLine(line, SteadyClock::now())) {
        }
        int status = 0;
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return *exitCode_;
        }
        if (SteadyClock::now() >= deadline) return -1;
        usleep(2000);
    }
}

int EngineProcess::Quit(Milliseconds limit) {
    Send("quit");
    return WaitExit(limit);
}

std::string EngineProcess::TranscriptText() const {
    std::string text;
    for (const std::string& line : transcript_) text += line + "\n";
    return text;
}

std::string EngineProcess::ErrorOutput() const {
    std::ifstream file(errorFile_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

}  // namespace vigil::uci::test
