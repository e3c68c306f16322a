/*
 * Walks the move tree recursively to a fixed depth and counts the paths, optionally auditing the
 * board around each move. RunPerft picks the checked or unchecked template instance, RunRoot
 * prepares the root and keeps a count per legal root move, and below it CountMove and CountPaths
 * call each other with one ply less each time. A single failure string is passed through the whole
 * recursion; once it is set, the loops end and the count is only partial.
 */
#include "board/perft.h"

#include "board/attacks.h"
#include "board/board_check.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/move_text.h"

namespace vigil {

namespace {

// Plays `move` into `child`; false (with the move taken back) when it leaves
// the mover's king attacked or captures a king.
bool PlayLegal(BoardContext& cx, SearchNode& node, Move move, SearchNode& child) {
    MakeMove(cx, node, move, child);
    UpdateCastlingRights(cx, child);
    if (child.captured->type == KingType || IsKingAttacked(cx, node.side)) {
        UnmakeMove(cx, child);
        return false;
    }
    return true;
}

// The line from the root to `node` followed by `move`, for failure reports.
std::string Where(BoardContext& cx, const SearchNode& node, Move move, const std::string& fault) {
    std::string line = MoveToText(cx, move, false).c_str();
    // Ancestors' moves are put in front one by one; the root's own last move stays out because its
    // parent is null.
    for (const SearchNode* n = &node; n->parent != nullptr; n = n->parent)
        line = std::string(MoveToText(cx, n->lastMove(), false).c_str()) + " " + line;
    return "after " + line + ": " + fault;
}

template <bool Checked>
uint64_t CountPaths(BoardContext& cx, SearchNode& node, int depth, std::string& failure);

// Plays one move from `node` and counts the paths below it; `legal` tells
// whether the move counted at all. In checked mode it verifies the child and
// the restored board.
template <bool Checked>
uint64_t CountMove(BoardContext& cx, SearchNode& node, Move move, SearchNode& child, int depth, std::string& failure, bool& legal) {
    [[maybe_unused]] BoardSnapshot before;
    if constexpr (Checked) CaptureBoardState(cx, before);
    legal = PlayLegal(cx, node, move, child);
    // PlayLegal has already taken the move back, so a second UnmakeMove here would unbalance the
    // board.
    if (!legal) return 0;
    if constexpr (Checked) {
        UpdateHashKey(cx, child);
        std::string fault = BoardIsOk(cx);
        if (fault.empty()) fault = SearchNodeIsOk(cx, child);
        if (!fault.empty()) failure = Where(cx, node, move, fault);
    }
    uint64_t nodes = failure.empty() ? CountPaths<Checked>(cx, child, depth - 1, failure) : 0;
    UnmakeMove(cx, child);
    if constexpr (Checked) {
        // A fault found deeper down is kept rather than overwritten while the recursion unwinds.
        if (failure.empty()) {
            BoardSnapshot after;
            CaptureBoardState(cx, after);
            std::string fault = CompareBoardStates(before, after);
            if (!fault.empty()) failure = Where(cx, node, move, "not restored: " + fault);
        }
    }
    return nodes;
}

template <bool Checked>
uint64_t CountPaths(BoardContext& cx, SearchNode& node, int depth, std::string& failure) {
    if (depth == 0) return 1;
    uint64_t total = 0;
    // One record serves all siblings in turn, since each move is unmade before the next is played.
    SearchNode child{};
    for (Move move = NextMove(cx, node); move != NullMove && failure.empty(); move = NextMove(cx, node)) {
        bool legal = false;
        total += CountMove<Checked>(cx, node, move, child, depth, failure, legal);
    }
    return total;
}

template <bool Checked>
void RunRoot(BoardContext& cx, SearchNode& root, int depth, PerftResult& result) {
    // Empties the pending stack and restarts generation at the head of the side's piece list.
    root.pendingTop = root.pending;
    root.genCursor = &root.sideInfo->head;
    root.nodeFlags &= ~NodeFlag::ThreatKnown;
    root.parent = nullptr;
    UpdateCastlingRights(cx, root);
    if constexpr (Checked) {
        ScorePiecesFromTables(cx);
        std::string fault = BoardIsOk(cx);
        if (fault.empty()) fault = SearchNodeIsOk(cx, root);
        if (!fault.empty()) result.failure = "at the root: " + fault;
    }
    if (depth <= 0 || !result.failure.empty()) {
        // Negative depths stop here too: CountPaths ends only at exactly 0 and would step past it.
        result.nodes = depth <= 0 ? 1 : 0;
        return;
    }
    SearchNode child{};
    for (Move move = NextMove(cx, root); move != NullMove && result.failure.empty(); move = NextMove(cx, root)) {
        bool legal = false;
        uint64_t nodes = CountMove<Checked>(cx, root, move, child, depth, result.failure, legal);
        // Tests the flag, not the count: at depth 2 a mating move has 0 paths below it but still
        // belongs in the list.
        if (!legal) continue;
        // Moves beyond the array's capacity go unlisted but still count in the total.
        if (result.rootMoveCount < MaxRootMoves) result.rootMoves[result.rootMoveCount++] = {move, nodes};
        result.nodes += nodes;
    }
}

}  // namespace

bool SideNotToMoveInCheck(BoardContext& cx, const SearchNode& node) { return IsKingAttacked(cx, node.otherSide); }

PerftResult RunPerft(BoardContext& cx, SearchNode& root, int depth, bool checked) {
    PerftResult result;
    if (checked)
        RunRoot<true>(cx, root, depth, result);
    else
        RunRoot<false>(cx, root, depth, result);
    return result;
}

}  // namespace vigil
