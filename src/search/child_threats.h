// What the main search and the frontier search do alike with the threats
// around a child they have just made: the carried threat, the grading by the
// threat's gain, the null-move test of a node that left its parent's threat
// unanswered, and the test for a counter-threat. Each search then treats the
// child by its own rules around these steps.
#pragma once

#include "board/attacks.h"
#include "board/search_node.h"
#include "search/search_helpers.h"
#include "search/search_state.h"

namespace vigil {

// The carried threat after the move to `to`: dropped when the move defused
// it; when none is carried and `findAgain`, the piece that threatened the
// node is asked again for a threat (on pieces as `limit` says). Returns the
// new carried threat, which becomes the child's hint.
inline Move CarriedThreatAfter(SearchContext& cx, const SearchNode& node, SearchNode& child, Move carry, Square to,
                               bool findAgain, int limit) {
    if (IsCarried(carry) && (node.threatGrade & 3) && !ThreatStillWorks(cx, child, carry)) carry = NullMove;
    if (findAgain && HasThreat(node) && !IsCarried(carry) && cx.board.Board[node.threatFrom]->colour == node.otherSide) {
        const Square t = FindThreat(cx, node.threatFrom, cx.board.Board[node.threatFrom], limit);
        if (t != NoSquare && (t != node.threatTo || to == node.threatTo)) carry = MakeMoveValue(node.threatFrom, t);
    }
    return carry;
}

// A child whose threat cannot lift its score to `bound` (the main search's
// lower estimate, the frontier's alpha) gets the highest grade and a null
// window; nothing on a re-search.
inline void GradeByGain(SearchContext& cx, SearchNode& child, Move threat, int bound, bool researching) {
    if (researching) return;
    if (child.staticScore + bound >= ThreatGain(cx, threat)) {
        child.threatGrade = 4;
        child.nodeFlags |= NodeFlag::NullWindow;
    }
}

// A node that left its parent's threat unanswered, with a parent threat of
// grade 1 to 3, tests a move that neither leaves from nor goes to its hint's
// squares with a null-move threat search.
inline bool NeedsNullMoveTest(const SearchNode& node, Move move) {
    const int parentGrade = node.parent != nullptr ? node.parent->threatGrade : 0;
    return (node.nodeFlags & NodeFlag::ThreatIgnored) && (parentGrade & 3) && FromSquareOf(move) != node.hintFrom &&
           ToSquareOf(move) != node.hintTo;
}

// A move other than the hint that leaves the node's threat standing (the
// child has a hint) but threatens elsewhere or captures in turn.
inline bool IsCounterThreat(SearchContext& cx, const SearchNode& node, const SearchNode& child, Move move) {
    if (!HasHint(child) || move == node.hint()) return false;
    return (HasThreat(child) && child.threatFrom != node.hintTo) || child.captured != cx.board.EmptyNode();
}

}  // namespace vigil
