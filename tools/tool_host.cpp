/*
 * Connects the engine's plain function callbacks to a ToolHost object and runs the move timer for
 * timed thinks. NewGame and SetPosition come before Think. During Go the callbacks store the
 * latest line and node count in the host, and Think returns them once Go is back. The pawn map
 * taken in SetPosition lets LineText write reported moves without touching the engine's board.
 */
#include "tool_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "board/board.h"
#include "board/move_text.h"
#include "board/perft.h"
#include "board/search_node.h"
#include "tool_context.h"

namespace vigil::tool {

namespace {

// The callbacks carry no host pointer and find their host here, so only one ToolHost may be alive
// at a time.
ToolHost* ActiveHost = nullptr;

int SetTimerCallback(int ms) { return ActiveHost->OnSetTimer(ms); }
int ReportLineCallback(int linesDone, int depth, int score, int elapsedMs, const uint16_t* line, int) {
    ActiveHost->OnLine(linesDone, depth, score, elapsedMs, line);
    return 0;
}
void ReportNodesCallback(int nodes) { ActiveHost->OnNodes(nodes); }

}  // namespace

ToolHost::ToolHost(bool printLines) : printLines_(printLines) {
    // Set before the engine is initialised, so that a callback already finds its host.
    ActiveHost = this;
    HostCallbacks callbacks{nullptr, SetTimerCallback, ReportLineCallback, nullptr, ReportNodesCallback,
                            nullptr, nullptr};
    InitialiseEngine(&callbacks, &engine_);
}

ToolHost::~ToolHost() {
    // The timer goes first, because its handler calls into the engine.
    timer_.reset();
    engine_.FreeHash();
    ActiveHost = nullptr;
}

bool ToolHost::NewGame() {
    engine_.FreeHash();
    return engine_.NewGame(0, 5) > 0;
}

const char* ToolHost::SetPosition(const char* text) {
    if (engine_.SetPosition(text) != 0) return "malformed position text";
    if (SideNotToMoveInCheck(cx, cx.board.RootNode)) return "illegal position: the side not to move is in check";
    // Half of the 128 indexes lie off the board, so IsOnBoard must be tested before the lookup.
    // LineText starts from this map, which must match the position being searched.
    for (int square = 0; square < 128; ++square)
        pawnOn_[square] = IsOnBoard(square) && cx.board.Board[square]->type == PawnType;
    return nullptr;
}

ThinkOutcome ToolHost::Think(int controlType, int param1, int lines, int moveTimeMs) {
    lastBest_ = NullMove;
    lastBestText_ = "none";
    lastNodes_ = 0;
    moveTimeMs_ = moveTimeMs;
    timerArmedOnce_ = false;
    // Raised before the timer can be armed: a deadline armed in think 1 carries 1 and is ignored
    // in think 2.
    ++think_;
    if (moveTimeMs > 0 && timer_ == nullptr)
        timer_ = std::make_unique<common::Timer>([this](uint64_t think, common::Timer::Kind) {
            // A deadline of an earlier think never reaches a later one.
            if (think == think_) OnTimerFired();
        });
    engine_.SetTimeControl(controlType, param1, 0, 0, 0);
    engine_.Go(lines, 0);
    if (timer_ != nullptr) timer_->CancelAll();
    return {lastBest_, lastBestText_, lastNodes_};
}

int ToolHost::OnSetTimer(int ms) {
    if (timer_ == nullptr) return 0;
    // The first arming of a think runs for the user's exact move time; an
    // extension the engine takes later runs for what it asks.
    if (ms > 0 && !timerArmedOnce_) {
        timerArmedOnce_ = true;
        // For a move time of 1500 ms RunSearch tells the engine 2 seconds, but the timer runs 1500
        // ms. If the timer is left from an earlier think and this one has no move time, ms becomes
        // 0 and the request cancels instead.
        ms = moveTimeMs_;
    }
    if (ms > 0)
        timer_->Arm(common::Timer::Kind::Engine, think_, common::Clock::now() + std::chrono::milliseconds(ms));
    else
        timer_->Cancel(common::Timer::Kind::Engine);
    return 0;
}

void ToolHost::OnLine(int linesDone, int depth, int score, int elapsedMs, const uint16_t* line) {
    lastBest_ = line[0];
    const std::string text = LineText(line);
    // For a line of one move find returns npos, and substr then keeps the whole text.
    lastBestText_ = line[0] == NullMove ? "none" : text.substr(0, text.find(' '));
    if (!printLines_) return;
    std::printf("info depth %d lines %d score %d time %d nodes %u pv %s\n", depth, linesDone, score, elapsedMs,
                lastNodes_, text.c_str());
    std::fflush(stdout);
}

std::string ToolHost::LineText(const uint16_t* line) const {
    bool pawnOn[128];
    std::copy(pawnOn_, pawnOn_ + 128, pawnOn);
    std::string text;
    for (int i = 0; i < LineLength && line[i] != NullMove; ++i) {
        const Move move = line[i];
        const Square from = FromSquareOf(move), to = ToSquareOf(move);
        if (!IsOnBoard(from) || !IsOnBoard(to)) break;
        if (!text.empty()) text += ' ';
        text += MoveToText(cx, move, pawnOn[from]).c_str();
        const bool promotes = pawnOn[from] && (RankOf(to) == 0 || RankOf(to) == 7);
        // A promoted pawn is no longer marked, so when that piece later moves to a last rank it is
        // not written as promoting again. The assignment also clears the mark of a pawn captured
        // on this square.
        pawnOn[to] = pawnOn[from] && !promotes;
        pawnOn[from] = false;
    }
    return text;
}

}  // namespace vigil::tool
