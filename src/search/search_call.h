// The working state of one Search call, shared by its move loop and the
// child-selection steps that decide how each child is searched.
#pragma once

#include "board/search_node.h"
#include "board/types.h"
#include "search/hash_table.h"
#include "search/search.h"
#include "search/search_helpers.h"
#include "search/search_state.h"

namespace vigil {

struct SearchCall {
    SearchCall(SearchNode& node, int depth, int beta, int alpha, Move* killers, Move* childKillers, Move* line,
               const Move* excluded)
        : node(node), depth(depth), beta(beta), alpha(alpha), killers(killers), childKillers(childKillers), line(line),
          excluded(excluded) {}

    SearchNode& node;
    int depth;
    int beta;
    int alpha;
    Move* killers;
    Move* childKillers;
    Move* line;
    const Move* excluded;

    HashEntry* entry = nullptr;
    int draftWanted = 0;
    uint8_t bound = 0;
    bool hashGood = false;
    Move bestMove = NullMove;
    int estimate = MaxScore;
    int ceiling = MaxScore;
    int lowerEstimate = 0;
    int callerBeta = 0;
    bool inCheck = false;
    bool fullEvalDone = false;
    // The moves searched so far: the call's own count, or at the game
    // position's node the think's (ThinkState::RootMovesSearched), which the
    // think reads once the search returns.
    int32_t ownMovesSearched = 0;
    int32_t* movesSearched = &ownMovesSearched;

    // The move being searched.
    bool researching = false;
    int32_t savedChildFlags = 0;
    Move threatCarry = NullMove;
    int moverType = 0;
    SearchNode child;
    // The pair the children's children share, over all the node's moves.
    Move grandchildKillers[2] = {NullMove, NullMove};
    Move childLine[LineLength];

    // One unit for the move: the child's depth before its extensions and
    // reductions.
    int childBaseDepth() const { return depth - 1; }
};

inline bool IsRoot(const SearchNode& node) { return node.parent == nullptr; }

// How the move loop searches the child just made, in this order: deep-node
// services, the carried threat, the hint, the refutation test, the child's
// threat, extensions and reductions. Returns true when they settle the
// child's score without a search (in `childScore`); otherwise gives the
// depth to search the child to (in `childDepth`).
bool SelectChild(SearchContext& cx, SearchCall& call, Move move, int& childScore, int& childDepth);

}  // namespace vigil
