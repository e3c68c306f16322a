// One think at a time: `Go` runs on a worker thread with a large stack,
// the engine's reports become UCI lines, the host's timer and hard deadline
// stop it, and the reader's `stop` and `ponderhit` reach it. Every call into
// the engine while `Go` runs passes one gate, which lets it through only
// while that very think is running.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/engine_api.h"
#include "output.h"
#include "platform.h"
#include "rules.h"
#include "strength.h"
#include "think_plan.h"
#include "timer.h"

namespace vigil::uci {

struct SearcherAccess;

class Searcher {
public:
    struct Request {
        ThinkPlan plan;
        Snapshot root;  // the position the engine holds
        int lines = 1;  // MultiPV
        // Engine units taken off every reported score that is not a mate:
        // the contempt, which the engine adds to its own side's evaluation.
        int scoreOffset = 0;
        bool debug = false;  // `debug on`: say which engine calls the front end makes
        // A weaker Vigil: the move is chosen among the lines with this spread.
        std::optional<int> strengthSpread;
    };

    Searcher(const EngineFunctions& engine, Writer& out, std::size_t stackBytes);
    ~Searcher();
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // The host callbacks that route to the searcher: SetTimer, ReportLine,
    // ReportCurrentMove, ReportNodes. Only one searcher exists at a time.
    static void FillCallbacks(HostCallbacks& callbacks);
    // Points the callbacks at this searcher's engine (after loading it).
    void Attach(const EngineFunctions& engine);

    // Starts a think on the engine's current position and options. The
    // previous think must have ended (Searching() false).
    void Start(const Request& request);
    // `stop`: ends the think; its bestmove follows.
    void Stop();
    // `ponderhit`: the pondered move was played; the clock starts now.
    void PonderHit();
    // From Start until its bestmove line has been written.
    bool Searching();
    // Whether the running think ends without another command (by depth,
    // time, nodes or mate, or because it was stopped).
    bool EndsByItself();
    // Waits until the worker has finished.
    void Wait();

private:
    friend struct SearcherAccess;
    enum class Call { StopNow, PonderHit, TimeUp };
    void Run();
    // SetTimeControl and Go with the plan's figures but the type and first
    // parameter given.
    void EngineThink(int controlType, int param1);
    // A depth alone: one fixed-depth search a ply deeper than the last.
    void DeepenByPly();
    // Calls the engine from any thread, if `think` is the running think. A
    // stop or ponderhit that comes before the think has shown that it runs
    // (its first callback) is kept and delivered by that callback: the think
    // clears its stop flag and sets its mode and time limits when it starts.
    void CallEngine(uint64_t think, Call call);
    void Deliver(Call call);
    // The hard deadline's StopNow. When the think still runs then, the front
    // end says so (`info string hard deadline ...`), noting a stop asked before.
    void HardDeadline(uint64_t think);
    // On the search thread, inside a callback: the think runs.
    void ThinkRuns();
    void RequestStop();
    Clock::time_point ClockStart() const;
    // Where the plan's TimeUp times count from.
    Clock::time_point TimerBase() const;

    int OnSetTimer(int ms);
    void OnReportLine(int linesDone, int depth, int score, int elapsedMs, const uint16_t* line, int failHigh);
    void OnReportCurrentMove(int depth, int move);
    void OnReportNodes(int count);
    std::string BestMove();
    // The depth bookkeeping: a report or the announcement of a deeper
    // iteration tells that the one before it is complete.
    void IterationStarts(int units);
    bool DepthReached() const;
    // `go nodes`: the engine tells its node count only with a line, so the
    // front end estimates the count from the search thread's processor time
    // and the rate seen so far, and stops the think when the estimate
    // reaches the limit (its timer looks again until it does).
    void NodeReport();
    void NodeCheck(uint64_t think);
    void ArmNodeCheck(uint64_t think, uint64_t estimate);
    int64_t SearchThreadMicroseconds();
    void Debug(const std::string& text);
    // The lines a weaker Vigil chooses from: those of the deepest iteration,
    // or of the one before when the last was cut short.
    void RecordCandidate(int lineIndex, int depth, int score, const std::vector<std::string>& pv);
    const std::vector<Candidate>& CandidatesToChooseFrom() const;

    const EngineFunctions* engine_;
    Writer& out_;
    std::size_t stackBytes_;
    std::unique_ptr<platform::Thread> worker_;
    Request request_;

    // The gate: engine calls from other threads happen only while Go runs
    // and only for the think they were meant for.
    std::mutex gate_;
    enum class Phase { Starting, Running, Finished };
    Phase phase_ = Phase::Finished;  // Running from the think's first callback until Go returns
    bool pendingStop_ = false, pendingPonderHit_ = false;
    bool stopAsked_ = false;  // a stop, a limit, or a TimeUp that took no extension reached the think
    bool extended_ = false;   // the TimeUp being delivered re-armed the timer for the extension
    bool runningSeen_ = false;  // the search thread's own copy, read without the gate
    std::atomic<uint64_t> thinkId_{0};

    // The think's life as the reader sees it.
    std::mutex stateMutex_;
    std::condition_variable released_;
    bool searching_ = false;
    bool pondering_ = false;
    bool stopped_ = false;
    std::atomic<int64_t> clockStart_{0};  // Clock ticks; moved to the ponderhit
    std::atomic<int64_t> thinkStart_{0};  // Clock ticks of the `go`

    // Reports, touched only by the worker (inside Go and after it).
    std::vector<Candidate> candidates_, earlierCandidates_;
    int candidateDepth_ = 0;
    std::mt19937 random_{std::random_device{}()};
    std::vector<std::string> bestLine_;
    int bestScore_ = 0;  // of the best line
    uint64_t nodes_ = 0;
    uint32_t lastNodeCount_ = 0;
    int currentLine_ = 0;
    int currentMoveDepth_ = -1;
    int currentMoveNumber_ = 0;
    Clock::time_point lastCurrentMoveLine_{};
    int runningUnits_ = 0;    // the deepest iteration seen
    int completedUnits_ = 0;  // the deepest iteration known to be complete
    bool stoppedAtIterationStart_ = false;  // the front end stopped a new iteration before it searched

    // The node estimate: the search thread writes it at each report, the
    // node timer reads it.
    struct NodeRate {
        std::function<int64_t()> threadClock;  // the search thread's processor time, in µs
        int64_t goUs = 0;                      // at the `go`
        bool reported = false;
        int64_t firstUs = 0, lastUs = 0;  // at the first and the last report
        uint64_t firstNodes = 0, lastNodes = 0;
        double nodesPerUs = 0;
        double knownNodesPerUs = 0;  // of the last think, for the first estimate of a new one
    };
    std::mutex nodeRateMutex_;
    NodeRate nodeRate_;

    Timer timer_;
    Timer nodeTimer_;  // the StopNow of a node limit
};

}  // namespace vigil::uci
