#include "searcher.h"

#include <algorithm>
#include <chrono>

#include "tablebases.h"

namespace vigil::uci {

namespace {

// Current-move lines: none in the first second, then at most four a second.
constexpr auto CurrentMoveQuiet = std::chrono::milliseconds(1000);
constexpr auto CurrentMoveInterval = std::chrono::milliseconds(250);

std::atomic<Searcher*> Active{nullptr};

int SetTimerCallback(int ms);
int ReportLineCallback(int linesDone, int depth, int score, int elapsedMs, const uint16_t* line, int failHigh);
void ReportCurrentMoveCallback(int depth, int move, int);
void ReportNodesCallback(int count);

}  // namespace

// The callbacks reach the searcher through these friends of the class.
struct SearcherAccess {
    static int SetTimer(Searcher& s, int ms) { return s.OnSetTimer(ms); }
    static void Line(Searcher& s, int linesDone, int depth, int score, int ms, const uint16_t* line, int failHigh) {
        s.OnReportLine(linesDone, depth, score, ms, line, failHigh);
    }
    static void CurrentMove(Searcher& s, int depth, int move) { s.OnReportCurrentMove(depth, move); }
    static void Nodes(Searcher& s, int count) { s.OnReportNodes(count); }
};

namespace {

int SetTimerCallback(int ms) {
    Searcher* s = Active.load();
    return s != nullptr ? SearcherAccess::SetTimer(*s, ms) : 0;
}
int ReportLineCallback(int linesDone, int depth, int score, int elapsedMs, const uint16_t* line, int failHigh) {
    if (Searcher* s = Active.load(); s != nullptr && line != nullptr)
        SearcherAccess::Line(*s, linesDone, depth, score, elapsedMs, line, failHigh);
    return 0;
}
void ReportCurrentMoveCallback(int depth, int move, int) {
    if (Searcher* s = Active.load()) SearcherAccess::CurrentMove(*s, depth, move);
}
void ReportNodesCallback(int count) {
    if (Searcher* s = Active.load()) SearcherAccess::Nodes(*s, count);
}

}  // namespace

Searcher::Searcher(const EngineFunctions& engine, Writer& out, std::size_t stackBytes)
    : engine_(&engine), out_(out), stackBytes_(stackBytes), timer_([this](uint64_t think, Timer::Kind kind) {
          if (kind == Timer::Kind::Engine)
              CallEngine(think, Call::TimeUp);
          else
              HardDeadline(think);
      }),
      nodeTimer_([this](uint64_t think, Timer::Kind) { NodeCheck(think); }) {
    Active.store(this);
}

Searcher::~Searcher() {
    Stop();
    Wait();
    Active.store(nullptr);
}

void Searcher::FillCallbacks(HostCallbacks& callbacks) {
    callbacks.SetTimer = SetTimerCallback;
    callbacks.ReportLine = ReportLineCallback;
    callbacks.ReportCurrentMove = ReportCurrentMoveCallback;
    callbacks.ReportNodes = ReportNodesCallback;
}

void Searcher::Attach(const EngineFunctions& engine) { engine_ = &engine; }

namespace {
// Set on the search thread: its callbacks may take the gate (nothing it
// holds while inside Go), unlike a SetTimer nested in a call through the gate.
thread_local bool OnSearchThread = false;
// Set while this thread delivers a TimeUp: a SetTimer inside it is the
// engine taking its extension.
thread_local bool InTimeUp = false;
}  // namespace

void Searcher::Debug(const std::string& text) {
    if (request_.debug) out_.Line("info string debug: " + text);
}

void Searcher::Deliver(Call call) {
    static constexpr const char* Names[] = {"StopNow", "PonderHit", "TimeUp"};
    Debug(Names[static_cast<int>(call)]);
    switch (call) {
        case Call::StopNow: engine_->StopNow(); break;
        case Call::PonderHit: engine_->PonderHit(); break;
        case Call::TimeUp:
            extended_ = false;
            InTimeUp = true;
            engine_->TimeUp();
            InTimeUp = false;
            if (!extended_) stopAsked_ = true;
            break;
    }
}

void Searcher::CallEngine(uint64_t think, Call call) {
    std::lock_guard lock(gate_);
    if (phase_ == Phase::Finished || thinkId_.load() != think) return;
    if (call == Call::StopNow) stopAsked_ = true;
    if (phase_ == Phase::Running) {
        Deliver(call);
    } else if (call == Call::StopNow) {
        pendingStop_ = true;
    } else if (call == Call::PonderHit) {
        pendingPonderHit_ = true;
    }
}

void Searcher::HardDeadline(uint64_t think) {
    std::lock_guard lock(gate_);
    if (phase_ == Phase::Finished || thinkId_.load() != think) return;
    // Said before the bestmove, so that a match log can count the deadlines.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - ClockStart()).count();
    out_.Line("info string hard deadline: stopped after " + std::to_string(ms) + " ms" +
              (stopAsked_ ? " (asked to stop before)" : ""));
    stopAsked_ = true;
    if (phase_ == Phase::Running)
        Deliver(Call::StopNow);
    else
        pendingStop_ = true;
}

void Searcher::ThinkRuns() {
    if (!OnSearchThread || runningSeen_) return;
    runningSeen_ = true;
    std::lock_guard lock(gate_);
    phase_ = Phase::Running;
    if (pendingPonderHit_) Deliver(Call::PonderHit);
    if (pendingStop_) Deliver(Call::StopNow);
    pendingStop_ = pendingPonderHit_ = false;
}

Clock::time_point Searcher::ClockStart() const { return Clock::time_point(Clock::duration(clockStart_.load())); }

Clock::time_point Searcher::TimerBase() const {
    if (request_.plan.timerOrigin == TimerOrigin::ThinkStart)
        return Clock::time_point(Clock::duration(thinkStart_.load()));
    return ClockStart();
}

void Searcher::Start(const Request& request) {
    Wait();
    request_ = request;
    bestLine_.clear();
    bestScore_ = 0;
    candidates_.clear();
    earlierCandidates_.clear();
    candidateDepth_ = 0;
    nodes_ = 0;
    lastNodeCount_ = 0;
    currentLine_ = 0;
    currentMoveDepth_ = -1;
    currentMoveNumber_ = 0;
    lastCurrentMoveLine_ = Clock::now();
    runningUnits_ = completedUnits_ = 0;
    stoppedAtIterationStart_ = false;
    {
        std::lock_guard lock(gate_);
        thinkId_.fetch_add(1);
        phase_ = Phase::Starting;
        pendingStop_ = pendingPonderHit_ = false;
        stopAsked_ = extended_ = false;
    }
    {
        std::lock_guard lock(stateMutex_);
        searching_ = true;
        pondering_ = request.plan.pondering;
        stopped_ = false;
    }
    clockStart_.store(Clock::now().time_since_epoch().count());
    thinkStart_.store(clockStart_.load());
    worker_ = platform::StartThread(stackBytes_, [this] { Run(); });
    if (!worker_) {
        // No thread: answer at once rather than leave the GUI waiting.
        out_.Line("info string error: cannot start the search thread");
        {
            std::lock_guard gate(gate_);
            phase_ = Phase::Finished;
        }
        std::lock_guard lock(stateMutex_);
        searching_ = false;
        out_.Line(BestMoveLine(rules::FallbackMove(request_.root), ""));
    }
}

void Searcher::Run() {
    OnSearchThread = true;
    const ThinkPlan& plan = request_.plan;
    const uint64_t think = thinkId_.load();
    if (!plan.pondering && plan.hardLimitMs)
        timer_.Arm(Timer::Kind::Hard, think, ClockStart() + std::chrono::milliseconds(*plan.hardLimitMs));
    {
        std::lock_guard lock(nodeRateMutex_);
        nodeRate_.threadClock = platform::CurrentThreadCpuClock();
        nodeRate_.reported = false;
        nodeRate_.goUs = SearchThreadMicroseconds();
    }
    if (plan.deepenByPly)
        DeepenByPly();
    else
        EngineThink(plan.controlType, plan.params[0]);
    {
        std::lock_guard lock(gate_);
        phase_ = Phase::Finished;
    }
    timer_.CancelAll();
    nodeTimer_.CancelAll();
    {
        // The rate of this think, for the first estimate of the next one.
        std::lock_guard lock(nodeRateMutex_);
        NodeRate& rate = nodeRate_;
        if (rate.reported && rate.lastUs - rate.firstUs >= 20000 && rate.lastNodes > rate.firstNodes)
            rate.knownNodesPerUs = (rate.lastNodes - rate.firstNodes) / double(rate.lastUs - rate.firstUs);
    }
    {
        // Under infinite and ponder the move waits for stop or ponderhit.
        std::unique_lock lock(stateMutex_);
        released_.wait(lock, [&] { return stopped_ || (!pondering_ && !plan.hold); });
    }
    const std::string line = BestMove();
    {
        std::lock_guard lock(stateMutex_);
        searching_ = false;
    }
    out_.Line(line);
}

void Searcher::EngineThink(int controlType, int param1) {
    const ThinkPlan& plan = request_.plan;
    Debug("SetTimeControl(" + std::to_string(controlType) + ", " + std::to_string(param1) + ", " +
          std::to_string(plan.params[1]) + ", " + std::to_string(plan.params[2]) + ", " +
          std::to_string(plan.params[3]) + ")");
    engine_->SetTimeControl(controlType, param1, plan.params[1], plan.params[2], plan.params[3]);
    runningSeen_ = false;
    lastNodeCount_ = 0;  // each Go counts from 0
    Debug("Go(" + std::to_string(request_.lines) + ", " + std::to_string(plan.mode) + ")");
    engine_->Go(request_.lines, plan.mode);
}

void Searcher::DeepenByPly() {
    // As the engine's own deepening: a position with one legal move (or
    // none) needs one search, a mate found ends the think.
    const std::size_t legalMoves = rules::LegalMoves(request_.root).size();
    for (int units = request_.plan.params[0]; units <= *request_.plan.depthUnits; units += UnitsPerPly) {
        {
            std::lock_guard lock(gate_);
            if (stopAsked_ || pendingStop_) return;
            phase_ = Phase::Starting;  // a stop until the next search runs waits for it
        }
        EngineThink(TimeControlType::FixedDepth, units);
        if (legalMoves <= 1 || bestScore_ >= MateBound) return;
    }
}

void Searcher::Stop() {
    {
        std::lock_guard lock(stateMutex_);
        if (!searching_) return;
        stopped_ = true;
    }
    released_.notify_all();
    CallEngine(thinkId_.load(), Call::StopNow);
}

void Searcher::PonderHit() {
    {
        std::lock_guard lock(stateMutex_);
        if (!searching_ || !pondering_) return;
        pondering_ = false;
    }
    const Clock::time_point now = Clock::now();
    clockStart_.store(now.time_since_epoch().count());
    released_.notify_all();
    const uint64_t think = thinkId_.load();
    if (request_.plan.hardLimitMs)
        timer_.Arm(Timer::Kind::Hard, think, now + std::chrono::milliseconds(*request_.plan.hardLimitMs));
    CallEngine(think, Call::PonderHit);
}

bool Searcher::Searching() {
    std::lock_guard lock(stateMutex_);
    return searching_;
}

bool Searcher::EndsByItself() {
    std::lock_guard lock(stateMutex_);
    return stopped_ || (!pondering_ && !request_.plan.hold);
}

void Searcher::Wait() {
    if (!worker_) return;
    worker_->Join();
    worker_.reset();
}

void Searcher::RequestStop() { CallEngine(thinkId_.load(), Call::StopNow); }

int Searcher::OnSetTimer(int ms) {
    ThinkRuns();
    if (ms <= 0) {
        timer_.Cancel(Timer::Kind::Engine);
        return 0;
    }
    Clock::time_point when = Clock::now() + std::chrono::milliseconds(ms);
    // The plan's own times, whatever interval the engine asks for: its first
    // TimeUp, or (asked inside a TimeUp) the end of its one extension. A time
    // already past fires at once.
    const ThinkPlan& plan = request_.plan;
    if (InTimeUp) {
        extended_ = true;
        if (plan.extensionMs) when = TimerBase() + std::chrono::milliseconds(*plan.extensionMs);
    } else if (plan.timeUpMs) {
        when = TimerBase() + std::chrono::milliseconds(*plan.timeUpMs);
    }
    timer_.Arm(Timer::Kind::Engine, thinkId_.load(), when);
    return ms;
}

void Searcher::OnReportNodes(int count) {
    ThinkRuns();
    // The engine counts in 32 bits; a long think wraps, the total does not.
    const uint32_t now = static_cast<uint32_t>(count);
    nodes_ += static_cast<uint32_t>(now - lastNodeCount_);
    lastNodeCount_ = now;
}

void Searcher::OnReportLine(int linesDone, int depth, int score, int elapsedMs, const uint16_t* line, int failHigh) {
    ThinkRuns();
    // A line may end in a capture that nothing refuted; only its legal part
    // is shown, and a line whose first move is not legal is dropped.
    std::vector<std::string> pv = rules::LegalPrefix(request_.root, line, LineLength);
    if (pv.empty()) return;
    const int lines = request_.lines;
    if (linesDone != currentLine_) {
        currentLine_ = linesDone;
        currentMoveNumber_ = 0;
    }
    // A report deeper than every one before it opens a new iteration: the
    // one before it is complete. The last report of a think that the front
    // end stopped as a new iteration began belongs to the completed one.
    if (!stoppedAtIterationStart_ && depth > runningUnits_) {
        completedUnits_ = std::max(completedUnits_, runningUnits_);
        runningUnits_ = depth;
    }
    const int shownUnits = stoppedAtIterationStart_ ? std::max(completedUnits_, 1) : depth;
    LineReport report;
    report.depth = PliesOfUnits(shownUnits);
    report.score = MateMoves(score) != 0 ? score : score - request_.scoreOffset;
    report.lowerBound = failHigh != 0;
    report.nodes = nodes_;
    report.tbHits = tablebases::KnownProbesOnThisThread();  // the callbacks run on the think's own thread
    // The engine's clock starts anew with each of the front end's searches.
    report.elapsedMs = request_.plan.deepenByPly
                           ? static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  Clock::now() - ClockStart())
                                                  .count())
                           : elapsedMs;
    report.multiPv = lines > 1 ? std::min(linesDone + 1, lines) : 0;
    report.pv = pv;
    out_.Line(InfoLine(report));
    // The engine's move is the last line's first move; with several lines
    // the last reported line is the weakest, so the first line is played.
    if (request_.strengthSpread) RecordCandidate(linesDone, depth, report.score, pv);
    if (lines == 1 || linesDone == 0) {
        bestLine_ = std::move(pv);
        bestScore_ = score;
    }

    const ThinkPlan& plan = request_.plan;
    const bool nodesReached = plan.nodeLimit && nodes_ >= *plan.nodeLimit;
    const bool mateFound = plan.mateMoves && MateMoves(score) > 0 && MateMoves(score) <= *plan.mateMoves;
    const bool tooDeep = plan.depthCap && depth > *plan.depthCap;
    if (nodesReached || mateFound || tooDeep || DepthReached()) RequestStop();
    else if (plan.nodeLimit) NodeReport();
}

bool Searcher::DepthReached() const {
    // Deepened by the front end, the last search is the depth's own.
    const ThinkPlan& plan = request_.plan;
    return plan.depthUnits && !plan.deepenByPly && completedUnits_ >= *plan.depthUnits;
}

void Searcher::IterationStarts(int units) {
    // Iterations deepen by one to three units.
    constexpr int LargestStep = 3;
    completedUnits_ = std::max({completedUnits_, runningUnits_, units - LargestStep});
    runningUnits_ = std::max(runningUnits_, units);
    const ThinkPlan& plan = request_.plan;
    if (DepthReached() || (plan.depthCap && units > *plan.depthCap)) {
        stoppedAtIterationStart_ = true;
        RequestStop();
    }
}

int64_t Searcher::SearchThreadMicroseconds() {
    const int64_t cpu = nodeRate_.threadClock ? nodeRate_.threadClock() : -1;
    if (cpu >= 0) return cpu;
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

void Searcher::NodeReport() {
    uint64_t estimate = 0;
    {
        std::lock_guard lock(nodeRateMutex_);
        NodeRate& rate = nodeRate_;
        const int64_t now = SearchThreadMicroseconds();
        if (!rate.reported) {
            rate.reported = true;
            rate.firstUs = now;
            rate.firstNodes = nodes_;
        }
        rate.lastUs = now;
        rate.lastNodes = nodes_;
        // The rate since the first report (the think's set-up before it is no
        // search, and in a new process far slower); until that spans a tenth
        // of a ms, the last think's rate, else the rate since the `go`.
        constexpr int64_t ShortestSpanUs = 100;
        if (now - rate.firstUs >= ShortestSpanUs && nodes_ > rate.firstNodes)
            rate.nodesPerUs = (nodes_ - rate.firstNodes) / double(now - rate.firstUs);
        else if (rate.knownNodesPerUs > 0)
            rate.nodesPerUs = rate.knownNodesPerUs;
        else if (now > rate.goUs)
            rate.nodesPerUs = nodes_ / double(now - rate.goUs);
        estimate = nodes_;
    }
    ArmNodeCheck(thinkId_.load(), estimate);
}

void Searcher::NodeCheck(uint64_t think) {
    if (think != thinkId_.load()) return;
    uint64_t estimate = 0;
    {
        std::lock_guard lock(nodeRateMutex_);
        const NodeRate& rate = nodeRate_;
        const int64_t since = std::max<int64_t>(0, SearchThreadMicroseconds() - rate.lastUs);
        estimate = rate.lastNodes + static_cast<uint64_t>(rate.nodesPerUs * since);
    }
    if (estimate >= *request_.plan.nodeLimit)
        CallEngine(think, Call::StopNow);
    else
        ArmNodeCheck(think, estimate);
}

void Searcher::ArmNodeCheck(uint64_t think, uint64_t estimate) {
    double nodesPerUs = 0;
    {
        std::lock_guard lock(nodeRateMutex_);
        nodesPerUs = nodeRate_.nodesPerUs;
    }
    if (nodesPerUs <= 0) return;
    // The wall clock runs at least as fast as the thread's processor time:
    // the check comes when the estimate could first reach the limit, and
    // again after that while the thread was kept from running.
    constexpr int64_t ShortestWaitUs = 200;
    const uint64_t limit = *request_.plan.nodeLimit;
    const int64_t waitUs = std::max<int64_t>(ShortestWaitUs, static_cast<int64_t>((limit - estimate) / nodesPerUs));
    nodeTimer_.Arm(Timer::Kind::Hard, think, Clock::now() + std::chrono::microseconds(waitUs));
}

void Searcher::OnReportCurrentMove(int depth, int move) {
    ThinkRuns();
    if (move == NullMove) {
        IterationStarts(depth);
        return;
    }
    if (depth != currentMoveDepth_) {
        currentMoveDepth_ = depth;
        currentMoveNumber_ = 0;
    }
    ++currentMoveNumber_;
    const Clock::time_point now = Clock::now();
    if (now - ClockStart() < CurrentMoveQuiet || now - lastCurrentMoveLine_ < CurrentMoveInterval) return;
    const std::string text = rules::RootMoveText(request_.root, static_cast<uint16_t>(move));
    if (text.empty()) return;
    lastCurrentMoveLine_ = now;
    out_.Line("info depth " + std::to_string(PliesOfUnits(depth)) + " currmove " + text + " currmovenumber " +
              std::to_string(currentMoveNumber_));
}

void Searcher::RecordCandidate(int lineIndex, int depth, int score, const std::vector<std::string>& pv) {
    if (depth > candidateDepth_) {
        if (!candidates_.empty()) earlierCandidates_ = std::move(candidates_);
        candidates_.clear();
        candidateDepth_ = depth;
    }
    if (lineIndex < 0 || lineIndex >= request_.lines || depth < candidateDepth_) return;
    if (static_cast<std::size_t>(lineIndex) >= candidates_.size()) candidates_.resize(lineIndex + 1);
    const int mate = MateMoves(score);
    const int centipawns = mate > 0 ? 10000 - mate : mate < 0 ? -10000 - mate : Centipawns(score);
    candidates_[lineIndex] = Candidate{pv[0], pv.size() > 1 ? pv[1] : "", centipawns};
}

const std::vector<Candidate>& Searcher::CandidatesToChooseFrom() const {
    const bool complete = !candidates_.empty() && candidates_.size() >= earlierCandidates_.size() &&
                          std::none_of(candidates_.begin(), candidates_.end(),
                                       [](const Candidate& c) { return c.move.empty(); });
    return complete || earlierCandidates_.empty() ? candidates_ : earlierCandidates_;
}

std::string Searcher::BestMove() {
    if (request_.strengthSpread) {
        const std::vector<Candidate>& candidates = CandidatesToChooseFrom();
        if (!candidates.empty() && !candidates[0].move.empty()) {
            const Candidate& chosen = candidates[ChooseCandidate(candidates, *request_.strengthSpread, random_)];
            return BestMoveLine(chosen.move, chosen.ponder);
        }
    }
    if (!bestLine_.empty()) return BestMoveLine(bestLine_[0], bestLine_.size() > 1 ? bestLine_[1] : "");
    const std::string fallback = rules::FallbackMove(request_.root);
    if (!fallback.empty())
        out_.Line("info string no line was reported before the stop; playing " + fallback +
                  " (the best capture, else the first legal move)");
    return BestMoveLine(fallback, "");
}

}  // namespace vigil::uci
