// What the engine process does the same on every platform: lines, time
// limits, the transcript. Starting the program, its pipes and its exit are in
// engine_process_posix.cpp and engine_process_windows.cpp.
#include "engine_process.h"

#include <sstream>
#include <thread>

namespace vigil::uci::test {

using SteadyClock = std::chrono::steady_clock;

// Lines end with "\n", or with "\r\n" from a Windows program.
bool EngineProcess::ReadLine(std::string& line, SteadyClock::time_point deadline) {
    for (;;) {
        const std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            buffer_.erase(0, end + 1);
            transcript_.push_back(line);
            return true;
        }
        if (outputEnded_) return false;
        char chunk[4096];
        const int n = ReadChunk(chunk, sizeof chunk, deadline);
        if (n == 0) return false;
        if (n < 0) {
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
        if ((exitCode_ = PollExit())) return *exitCode_;
        if (SteadyClock::now() >= deadline) return -1;
        std::this_thread::sleep_for(Milliseconds(2));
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

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

}  // namespace vigil::uci::test
