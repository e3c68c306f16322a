// A small host for tests that drive the engine through its operation table:
// it records every callback (line reports with a copy of the line, timer
// calls, current-move announcements, node counts) and can act from inside
// ReportLine, as a real host may.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/types.h"
#include "host/engine_api.h"

namespace vigil::testing_support {

struct LineReport {
    int linesDone, depth, score, elapsedMs, failHigh;
    unsigned nodes;  // the node count sent just before the line
    std::vector<Move> line;
};

class RecordingHost {
public:
    std::vector<LineReport> reports;
    std::vector<int> timerCalls;
    std::vector<std::pair<int, int>> currentMoves;  // depth, move
    unsigned lastNodes = 0;
    int setTimerResult = 0;
    // Runs inside every ReportLine, after the report is recorded.
    std::function<void(RecordingHost&)> onReport;
    // Runs inside every ReportCurrentMove, after it is recorded.
    std::function<void(RecordingHost&)> onCurrentMove;

    // Points the callbacks at this host and fills `engine`.
    void Install(EngineFunctions& engine) {
        Active() = this;
        HostCallbacks callbacks{nullptr, SetTimer, ReportLine, ReportCurrentMove, ReportNodes, nullptr, nullptr};
        InitialiseEngine(&callbacks, &engine);
    }
    void Clear() {
        reports.clear();
        timerCalls.clear();
        currentMoves.clear();
        lastNodes = 0;
    }
    bool Silent() const { return reports.empty() && timerCalls.empty() && currentMoves.empty(); }

    // The first move of the last reported line: the engine's move.
    Move ChosenMove() const { return reports.empty() ? NullMove : reports.back().line.front(); }

private:
    static RecordingHost*& Active() {
        static RecordingHost* host = nullptr;
        return host;
    }
    static int SetTimer(int ms) {
        Active()->timerCalls.push_back(ms);
        return Active()->setTimerResult;
    }
    static int ReportLine(int linesDone, int depth, int score, int elapsedMs, const uint16_t* line, int failHigh) {
        RecordingHost& host = *Active();
        LineReport report{linesDone, depth, score, elapsedMs, failHigh, host.lastNodes, {}};
        for (int i = 0; i < 19 && line[i] != NullMove; ++i) report.line.push_back(line[i]);
        if (report.line.empty()) report.line.push_back(NullMove);
        host.reports.push_back(report);
        if (host.onReport) host.onReport(host);
        return 0;
    }
    static void ReportCurrentMove(int depth, int move, int) {
        RecordingHost& host = *Active();
        host.currentMoves.emplace_back(depth, move);
        if (host.onCurrentMove) host.onCurrentMove(host);
    }
    static void ReportNodes(int nodes) { Active()->lastNodes = static_cast<unsigned>(nodes); }
};

}  // namespace vigil::testing_support
