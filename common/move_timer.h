// A host's move timer: one thread that waits for two deadlines of the
// current think, the engine's (armed through SetTimer, it calls TimeUp) and
// the host's hard one (it calls StopNow). The front end and vigil-tool both
// use it. Each deadline belongs to one think, so a deadline left over from
// an earlier think can never reach a later one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace vigil::common {

using Clock = std::chrono::steady_clock;

class Timer {
public:
    enum class Kind { Engine, Hard };
    // Called on the timer's thread when a deadline passes.
    using Expired = std::function<void(uint64_t think, Kind kind)>;

    explicit Timer(Expired expired);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void Arm(Kind kind, uint64_t think, Clock::time_point when);
    void Cancel(Kind kind);
    void CancelAll();

private:
    struct Deadline {
        uint64_t think;
        Clock::time_point when;
    };
    void Run();
    std::optional<Deadline>& Slot(Kind kind) { return kind == Kind::Engine ? engine_ : hard_; }

    Expired expired_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Deadline> engine_, hard_;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace vigil::common
