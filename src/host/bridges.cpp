/*
 * Carries search events to the host: InitialiseEngine installs the bridges as the search's hooks,
 * and they forward to the callbacks held in Iface.HostCalls. A bridge whose callback is null
 * returns without effect, giving 0 where a result is expected. The probe and timer bridges also
 * convert their arguments first.
 */
#include "host/bridges.h"

#include "board/board.h"
#include "board/make_move.h"
#include "host/interface_state.h"
#include "search/search_state.h"
#include "search/think.h"

namespace vigil {

void BuildBoardImage(uint8_t image[BoardImageSize]) {
    for (int i = 0; i < BoardImageSize; ++i) {
        const PieceNode* node = Board[MakeSquare(i % 8, i / 8)];
        if (node == EmptyNode) {
            image[i] = 0;
            continue;
        }
        image[i] = static_cast<uint8_t>(node->type - 6 + (node->colour < 0 ? 8 : 0));
    }
}

void LineReportBridge(int depth, int score, const Move* line, int failHigh) {
    if (Iface.HostCalls.ReportLine == nullptr) return;
    // The node count goes first, so the host can show it beside the line.
    if (Iface.HostCalls.ReportNodes != nullptr) Iface.HostCalls.ReportNodes(static_cast<int>(Brd.NodeCount));
    Iface.HostCalls.ReportLine(Srch.LinesDone, depth, score, Srch.ThinkClock.Elapsed(), line, failHigh);
}

void CurrentMoveBridge(int depth, const SearchNode* node) {
    if (Iface.HostCalls.ReportCurrentMove == nullptr) return;
    Move move = node != nullptr ? node->lastMove() : NullMove;
    Iface.HostCalls.ReportCurrentMove(depth, static_cast<int>(move), 0);
}

int BoardProbeBridge(int side, Square epSquare, int* result) {
    if (Iface.HostCalls.ProbeEndgame == nullptr) return 0;
    uint8_t image[BoardImageSize];
    BuildBoardImage(image);
    int blackToMove = side <= 0 ? 1 : 0;
    // Square 0x24 becomes 2 * 8 + 4 = 20, the same numbering as the image bytes.
    return Iface.HostCalls.ProbeEndgame(image, blackToMove, HostSquareIndex(epSquare), result);
}

int TimerBridge(int limit, int extendedLimit) {
    if (Iface.HostCalls.SetTimer == nullptr) return 0;
    // Stored before the timer is armed, because TimeUp takes this value and stops the think if it
    // finds 0. Limits of 5000 and 8000 leave 3000 ms to grant.
    Store(Iface.PendingExtension, extendedLimit - limit);
    return Iface.HostCalls.SetTimer(limit);
}

}  // namespace vigil
