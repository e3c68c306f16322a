// Scripted sessions against the real build/vigil: a running engine process
// per test and helpers that check what it answers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine_process.h"
#include "rules.h"

namespace vigil::uci::test {

// A time limit that only guards against a hang.
inline Milliseconds Patience(int ms) { return Milliseconds(ms * SlowFactor); }

// A protocol time limit (stop, isready, movetime). The plain build checks it;
// sanitizer builds, many times slower, check only that the answer comes.
inline double ProtocolLimitMs(double ms) { return SlowFactor == 1 ? ms : 5000.0; }

// A latency against a protocol limit of `limitMs`. On a shared machine a
// single answer can wait for a time slice, while a fault (a stop that waits
// for the next iteration, a reader that waits for the search) makes every
// try slow: so `measure` (ms, or -1 for no answer) is tried up to three
// times, until a try is within the limit, and the fastest answer is
// returned (-1 when none came).
template <class Measure>
double FastestOfTries(double limitMs, Measure measure) {
    constexpr int Tries = 3;
    double fastest = -1;
    for (int i = 0; i < Tries && (fastest < 0 || fastest > ProtocolLimitMs(limitMs)); ++i) {
        const double ms = measure();
        if (ms >= 0 && (fastest < 0 || ms < fastest)) fastest = ms;
    }
    return fastest;
}

class UciSession : public ::testing::Test {
protected:
    // As a GUI does, wait until the engine has started (module loaded, hash
    // table allocated) before timing anything.
    void SetUp() override {
        engine.Send("isready");
        ASSERT_TRUE(engine.WaitForPrefix("readyok", Patience(5000))) << engine.TranscriptText();
    }

    void TearDown() override {
        const int code = engine.Quit(Patience(3000));
        EXPECT_EQ(code, 0) << "transcript:\n" << engine.TranscriptText() << "stderr:\n" << engine.ErrorOutput();
    }

    // The bestmove line's words, or empty when none came within `limit`.
    std::vector<std::string> BestMove(Milliseconds limit) {
        auto line = engine.WaitForPrefix("bestmove", limit);
        return line ? Words(*line) : std::vector<std::string>{};
    }

    // Milliseconds from sending `command` until a line starting with
    // `answer`; -1 when none came within `limit`.
    double Latency(const std::string& command, const std::string& answer, Milliseconds limit) {
        const auto start = std::chrono::steady_clock::now();
        engine.Send(command);
        if (!engine.WaitForPrefix(answer, limit)) return -1;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // isready during a search, five times: on a shared machine a single
    // answer can wait for a time slice, so the median must be within
    // `limitMs` and none may take ten times as long (as it would if the reader
    // waited for the search).
    void ExpectIsReadyAnsweredAtOnce(double limitMs) {
        std::vector<double> latencies;
        for (int i = 0; i < 5; ++i) latencies.push_back(Latency("isready", "readyok", Patience(1000)));
        std::sort(latencies.begin(), latencies.end());
        EXPECT_GE(latencies.front(), 0) << engine.TranscriptText();
        EXPECT_LE(latencies[2], ProtocolLimitMs(limitMs));
        EXPECT_LE(latencies.back(), ProtocolLimitMs(10 * limitMs));
    }

    // Sends `lines`, then isready, and returns what came before readyok.
    std::vector<std::string> Exchange(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) engine.Send(line);
        engine.Send("isready");
        std::vector<std::string> answer;
        while (auto line = engine.WaitFor([](const std::string&) { return true; }, Patience(3000))) {
            if (*line == "readyok") return answer;
            answer.push_back(*line);
        }
        ADD_FAILURE() << "no readyok; transcript:\n" << engine.TranscriptText();
        return answer;
    }

    // The info lines with a line of moves until bestmove, whose words go to `best`.
    std::vector<std::string> InfoLinesUntilBestMove(std::vector<std::string>& best, Milliseconds limit) {
        std::vector<std::string> info;
        while (auto line = engine.WaitFor([](const std::string&) { return true; }, limit)) {
            if (line->rfind("bestmove", 0) == 0) {
                best = Words(*line);
                return info;
            }
            if (IsInfoLine(*line)) info.push_back(*line);
        }
        ADD_FAILURE() << "no bestmove:\n" << engine.TranscriptText();
        return info;
    }

    static bool IsInfoLine(const std::string& line) {
        return line.rfind("info depth ", 0) == 0 && line.find(" pv ") != std::string::npos;
    }

    EngineProcess engine;
};

// The legal moves of a position given as UCI does ("startpos" or a FEN) with
// moves after it.
inline std::vector<std::string> LegalMovesOf(const std::string& fen, const std::vector<std::string>& moves = {}) {
    GamePosition position;
    std::string error;
    if (fen != "startpos") {
        EXPECT_TRUE(rules::PositionFromFen(fen, position, error)) << error;
    }
    EXPECT_TRUE(rules::AppendMoves(position, moves, error)) << error;
    return rules::LegalMoves(rules::TakeSnapshot(position));
}

inline bool Contains(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& entry : list)
        if (entry == item) return true;
    return false;
}

}  // namespace vigil::uci::test
