#include "host/bridges.h"

#include <algorithm>

#include "board/board.h"
#include "board/constants.h"
#include "board/legal_line.h"
#include "board/make_move.h"
#include "host/interface_state.h"
#include "search/helper_threads.h"
#include "search/search_state.h"
#include "search/think.h"

namespace vigil {

void BuildBoardImage(const BoardState& board, uint8_t image[BoardImageSize]) {
    for (int i = 0; i < BoardImageSize; ++i) {
        const PieceNode* node = board.Board[MakeSquare(i % 8, i / 8)];
        if (node == board.EmptyNode()) {
            image[i] = 0;
            continue;
        }
        image[i] = static_cast<uint8_t>(node->type - 6 + (node->colour < 0 ? 8 : 0));
    }
}

void LineReportBridge(SearchContext& cx, int depth, int score, const Move* line, int failHigh) {
    const HostCallbacks& calls = DefaultEngine().host.HostCalls;
    if (calls.ReportLine == nullptr) return;
    // The node count goes first, so the host can show it beside the line.
    if (calls.ReportNodes != nullptr) calls.ReportNodes(static_cast<int>(ThinkNodeCount(cx)));
    // The host gets the line up to its first move that is not legal (lines
    // are reported from the root, with the root's position on the board),
    // and at least its first move.
    Move legal[LineLength + 1];
    if (DefaultEngine().host.PositionReady) {
        const int length = std::max(1, LegalLineLength(cx, cx.board.RootNode, line, LineLength));
        if (length < LineLength && line[length] != NullMove) {
            std::copy(line, line + length, legal);
            legal[length] = NullMove;
            line = legal;
        }
    }
    calls.ReportLine(cx.search.LinesDone, depth, score, cx.search.ThinkClock.Elapsed(), line, failHigh);
}

void CurrentMoveBridge(int depth, const SearchNode* node) {
    const HostCallbacks& calls = DefaultEngine().host.HostCalls;
    if (calls.ReportCurrentMove == nullptr) return;
    Move move = node != nullptr ? node->lastMove() : NullMove;
    calls.ReportCurrentMove(depth, static_cast<int>(move), 0);
}

int BoardProbeBridge(SearchContext& cx, int side, Square epSquare, int* result) {
    const HostCallbacks& calls = DefaultEngine().host.HostCalls;
    if (calls.ProbeEndgame == nullptr) return 0;
    uint8_t image[BoardImageSize];
    BuildBoardImage(cx.board, image);
    int blackToMove = side <= 0 ? 1 : 0;
    return calls.ProbeEndgame(image, blackToMove, HostSquareIndex(epSquare), result);
}

int TimerBridge(int limit, int extendedLimit) {
    HostState& host = DefaultEngine().host;
    if (host.HostCalls.SetTimer == nullptr) return 0;
    Store(host.PendingExtension, extendedLimit - limit);
    return host.HostCalls.SetTimer(limit);
}

}  // namespace vigil
