// A test harness that runs the real build/vigil as a child process, writes
// UCI lines to its input and reads its output lines with time limits.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vigil::uci::test {

using Milliseconds = std::chrono::milliseconds;

// Sanitizer builds run the engine several times slower; time limits that
// only guard against hangs grow by this factor, protocol limits do not.
#ifdef VIGIL_SLOW_BUILD
inline constexpr int SlowFactor = 8;
#else
inline constexpr int SlowFactor = 1;
#endif

class EngineProcess {
public:
    // Runs build/vigil with `arguments`, or another program when given.
    explicit EngineProcess(const std::vector<std::string>& arguments = {},
                           const std::string& program = VIGIL_FRONTEND_PATH);
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    void Send(const std::string& line);
    void CloseInput();

    // The next output line that satisfies `wanted`, within `limit`; every
    // line read is kept in the transcript. Null on time-out or end of output.
    std::optional<std::string> WaitFor(const std::function<bool(const std::string&)>& wanted, Milliseconds limit);
    std::optional<std::string> WaitForPrefix(const std::string& prefix, Milliseconds limit);
    // Lines that arrive within `limit` (all of them).
    std::vector<std::string> Collect(Milliseconds limit);

    // Sends `quit` (unless the input is closed) and waits for the exit code;
    // -1 when the process did not end in time (it is then killed).
    int Quit(Milliseconds limit = Milliseconds(2000));
    int WaitExit(Milliseconds limit);

    const std::vector<std::string>& Transcript() const { return transcript_; }
    std::string TranscriptText() const;
    std::string ErrorOutput() const;

private:
    bool ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline);

    // The platform's part (engine_process_posix.cpp, engine_process_windows.cpp):
    // the running program and its pipes.
    struct Child;
    // Reads what the program printed into `buffer`, waiting until `deadline`
    // at most: the number of bytes read, 0 on time-out, -1 at the end of output.
    int ReadChunk(char* buffer, std::size_t size, std::chrono::steady_clock::time_point deadline);
    // The exit code once the program has ended.
    std::optional<int> PollExit();

    std::unique_ptr<Child> child_;
    std::string buffer_;
    bool outputEnded_ = false;
    std::vector<std::string> transcript_;
    std::optional<int> exitCode_;
};

// Words of a line ("bestmove e2e4 ponder e7e5" -> 4 words).
std::vector<std::string> Words(const std::string& line);

}  // namespace vigil::uci::test
