#include "fuzz_host.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "board/board_check.h"
#include "board/board.h"
#include "board/search_node.h"
#include "host/interface_state.h"
#include "search/hash_table.h"
#include "../tools/tool_context.h"

namespace vigil::fuzz {

namespace {

constexpr int BoardImageSquares = 64;
constexpr uint8_t LargestImageCode = 14;  // black king: 6 + 8

// A think that runs this long gets StopNow from another thread, as a host's
// timer would send it: a fixed-depth think of depth 60, say, starts at that
// depth and may go for hours between two callbacks. Kept short so that the
// fuzzer spends its time on many inputs rather than on a few long thinks.
constexpr auto LongestThink = std::chrono::milliseconds(300);

FuzzHost Host;
EndgameAnswer Endgame = nullptr;
int CallbacksLeft = 0;
StopAction Action = StopAction::StopNow;

// One callback of the think spent; the budget's end stops it.
void Spend() {
    --CallbacksLeft;
    if (CallbacksLeft > 0) return;
    if (CallbacksLeft < 0 || Action == StopAction::StopNow) {
        Host.engine.StopNow();
    } else if (Action == StopAction::TimeUp) {
        Host.engine.TimeUp();
    } else {
        Host.engine.PonderHit();
    }
}

int SetTimer(int milliseconds) {
    Require(milliseconds >= 0, "SetTimer with a negative time");
    Spend();
    return 0;
}

int ReportLine(int linesDone, int, int score, int, const uint16_t* line, int failHigh) {
    Require(line != nullptr, "ReportLine without a line");
    // The whole line must be readable: the sanitizer checks every entry.
    unsigned sum = 0;
    for (int i = 0; i < LineLength && line[i] != 0; ++i) sum += line[i];
    (void)sum;
    Require(linesDone >= 0 && linesDone <= 99, "ReportLine with a line count outside 0..99");
    const bool scoreInRange = score >= -MaxScore - 1 && score <= MaxScore + 1;
    if (!scoreInRange) std::fprintf(stderr, "reported score %d\n", score);
    Require(scoreInRange, "ReportLine with a score beyond the mate scores");
    Require(failHigh == 0 || failHigh == 1, "ReportLine with a fail-high flag other than 0 or 1");
    Spend();
    return 0;
}

void ReportCurrentMove(int, int, int) { Spend(); }
void ReportNodes(int) {}

// The image must be a board a database could read: codes 0..14, one king
// of each colour; the en-passant square a square or none.
int ProbeEndgame(const uint8_t* image, int blackToMove, int epSquare, int* result) {
    int whiteKings = 0, blackKings = 0;
    for (int i = 0; i < BoardImageSquares; ++i) {
        Require(image[i] <= LargestImageCode, "ProbeEndgame image with an unknown piece code");
        whiteKings += image[i] == 6;
        blackKings += image[i] == 14;
    }
    Require(whiteKings == 1 && blackKings == 1, "ProbeEndgame image without one king a side");
    Require(blackToMove == 0 || blackToMove == 1, "ProbeEndgame side neither 0 nor 1");
    Require(result != nullptr, "ProbeEndgame without a result slot");
    (void)epSquare;
    return Endgame != nullptr ? Endgame(image, blackToMove, epSquare, result) : 0;
}

// The host's watchdog: one thread for the process, armed around each think.
class Watchdog {
public:
    Watchdog() : thread_([this] { Run(); }) { thread_.detach(); }

    void Arm() {
        std::lock_guard lock(mutex_);
        deadline_ = std::chrono::steady_clock::now() + LongestThink;
        armed_ = true;
        wake_.notify_one();
    }

    void Disarm() {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!armed_) {
                wake_.wait(lock);
                continue;
            }
            if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ &&
                std::chrono::steady_clock::now() >= deadline_) {
                armed_ = false;
                Host.engine.StopNow();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool armed_ = false;
    std::chrono::steady_clock::time_point deadline_;
    std::thread thread_;
};

}  // namespace

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

FuzzHost& FuzzHost::Start(EndgameAnswer endgame) {
    ResetEngineState();
    Endgame = endgame;
    HostCallbacks callbacks{nullptr, SetTimer, ReportLine, ReportCurrentMove, ReportNodes,
                            endgame != nullptr ? ProbeEndgame : nullptr, nullptr};
    InitialiseEngine(&callbacks, &Host.engine);
    return Host;
}

int FuzzHost::Go(int lines, int mode, ThinkBudget budget) {
    // The board state is large: keep it off the stack.
    static auto before = std::make_unique<BoardSnapshot>();
    static auto after = std::make_unique<BoardSnapshot>();
    CaptureBoardState(cx, *before);
    CallbacksLeft = budget.callbacks < 1 ? 1 : budget.callbacks;
    Action = budget.action;
    static Watchdog* watchdog = new Watchdog;  // lives as long as the process
    watchdog->Arm();
    const int result = engine.Go(lines, mode);
    watchdog->Disarm();
    CaptureBoardState(cx, *after);
    // A think starts with a full evaluation, which rescores every piece and
    // revalues the kinds; the placement and the counts must be as they were.
    for (int i = 0; i < NodePoolSize; ++i) before->nodes[i].score = after->nodes[i].score;
    for (int code = 0; code < 13; ++code) before->currentValue[code] = after->currentValue[code];
    const std::string changed = CompareBoardStates(*before, *after);
    if (!changed.empty()) std::fprintf(stderr, "board after the think: %s\n", changed.c_str());
    Require(changed.empty(), "the think left the board changed");
    const std::string fault = DefaultEngine().host.PositionReady ? BoardIsOk(cx) : std::string();
    if (!fault.empty()) std::fprintf(stderr, "board model: %s\n", fault.c_str());
    Require(fault.empty(), "the board model is inconsistent after the think");
    return result;
}

void FuzzHost::Finish() { engine.FreeHash(); }

}  // namespace vigil::fuzz
