// A small host of the engine's operations, the way a program that loads the
// module drives it: EngineInit, NewGame, SetPosition, SetTimeControl and Go,
// with a move timer of its own that calls TimeUp.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "board/types.h"
#include "host/engine_api.h"
#include "move_timer.h"

namespace vigil::tool {

struct ThinkOutcome {
    Move bestMove;         // the first move of the last reported line, or NullMove
    std::string bestText;  // that move as long algebraic text, "none" without one
    uint32_t nodes;        // the node count sent with the last report
};

class ToolHost {
public:
    // With `printLines` every reported line is printed as an "info" line.
    explicit ToolHost(bool printLines);
    ~ToolHost();
    ToolHost(const ToolHost&) = delete;
    ToolHost& operator=(const ToolHost&) = delete;

    // A new game with the default table; false when no table could be had.
    bool NewGame();
    // Sets the position (null: the start position). Returns an error text,
    // or null when the position is set up and legal.
    const char* SetPosition(const char* text);
    // Thinks for `lines` lines under the time control. With `moveTimeMs` > 0
    // the host's timer, armed when the engine asks for it, fires TimeUp after
    // that many milliseconds.
    ThinkOutcome Think(int controlType, int param1, int lines, int moveTimeMs);

    // Called by the callbacks and the timer.
    void OnLine(int linesDone, int depth, int score, int elapsedMs, const uint16_t* line);
    void OnNodes(int nodes) { lastNodes_ = static_cast<uint32_t>(nodes); }
    int OnSetTimer(int ms);
    void OnTimerFired() { engine_.TimeUp(); }

private:
    // The line as text, replayed on the host's own map of pawns so that a
    // pawn reaching the last rank is written as a queen promotion.
    std::string LineText(const uint16_t* line) const;

    EngineFunctions engine_{};
    bool printLines_;
    bool pawnOn_[128] = {};
    Move lastBest_ = NullMove;
    std::string lastBestText_;
    uint32_t lastNodes_ = 0;
    int moveTimeMs_ = 0;
    bool timerArmedOnce_ = false;
    std::atomic<uint64_t> think_{0};  // the current think's number, for the timer
    std::unique_ptr<common::Timer> timer_;
};

}  // namespace vigil::tool
