#include "search/search.h"

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/board.h"
#include "search/hooks.h"
#include "search/limits.h"
#include "search/capture_search.h"
#include "search/hash_table.h"
#include "search/search_call.h"
#include "search/search_helpers.h"
#include "search/search_state.h"
#include "search/table_access.h"
#include "search/think.h"
#include "search/threat_search.h"

namespace vigil {

namespace {

constexpr uint8_t BoundMask = HashFlag::UpperBound | HashFlag::LowerBound;
constexpr uint8_t Exact = BoundMask;
// The root and its children search inside estimate + 30, falling back to
// estimate + 50 after each move that does not fail high.
constexpr int WindowAboveEstimate = 30;
constexpr int CeilingAboveEstimate = 50;
// While several threads search, a node this deep marks each move's
// position as under way while it searches the move, and leaves a move (not
// its first) whose position another thread is searching for the end of its
// list, up to this many (each other thread searches one of its moves at a
// time).
constexpr int DeferralDepth = 6;
constexpr int MaxDeferredMoves = 8;

bool HasGrandparent(const SearchNode& node) { return node.parent != nullptr && node.parent->parent != nullptr; }

bool IsExcluded(const Move* excluded, Move move) {
    for (const Move* p = excluded; IsMove(*p); --p)
        if (*p == move) return true;
    return false;
}

bool ExcludesNothing(const Move* excluded) { return excluded != nullptr && !IsMove(*excluded); }

// Probe the table, take what it knows, and claim the entry.
// Returns true when the node's score is settled (in `result`).
bool ProbeAndClaim(SearchContext& cx, SearchCall& call, int& result) {
    SearchNode& node = call.node;
    // The draft this search will store.
    call.draftWanted = (2 * (call.depth + 64) + (HasThreat(node) ? 1 : 0)) & 0xFF;
    HashEntry* entry = ProbeForNode(cx, node, call.draftWanted);
    if (entry == nullptr) return false;
    call.entry = entry;
    // A foreign or fresh entry has no move; an old one joins this think.
    const bool keyMatches = entry->Matches(HashKey{node.key, node.check});
    if (entry->draft == 0 || !keyMatches)
        entry->moveTo = static_cast<int8_t>(NoSquare);
    else if (entry->draft < 128)
        entry->draft += 128;
    // The move is checked against the position: castling rights and en
    // passant are not part of the key, and keys can collide.
    const Move hashMove = entry->move();
    const bool hasMove = keyMatches && entry->moveTo != NoSquare && IsGenerated(cx, node, hashMove);
    // What a matching entry gives.
    // A hash move that takes back the side's own last move with a
    //       winning score is ignored (it would hide a repetition).
    const bool takesBack = keyMatches && node.parent != nullptr && entry->moveFrom == node.parent->lastTo &&
                           entry->moveTo == node.parent->lastFrom && node.reversibleCount >= 2 && entry->score >= 1 &&
                           !(entry->flags & HashFlag::OnLine);
    if (keyMatches && !takesBack) {
        // A deep enough entry, or a strong lower bound.
        if (entry->draft + 8 >= call.draftWanted || (entry->score > call.beta + 50 && (entry->flags & HashFlag::LowerBound))) {
            call.hashGood = true;
            if ((node.nodeFlags & NodeFlag::NullWindow) && entry->score < call.beta && (entry->flags & HashFlag::UpperBound)) {
                result = call.alpha;
                return true;
            }
            if (hasMove) {
                call.bestMove = hashMove;
                call.estimate = (entry->flags & HashFlag::UpperBound) ? entry->score : MaxScore;
            }
        }
        // Cut-off test (never at the root).
        if ((entry->draft >= call.draftWanted || (entry->flags & HashFlag::OnLine)) && node.parent != nullptr) {
            if (hasMove) {
                call.line[0] = hashMove;
                call.line[1] = NullMove;
            }
            if (entry->flags & HashFlag::OnLine) {
                result = 0;
                return true;
            }
            const uint8_t kind = entry->flags & BoundMask;
            if (kind == Exact) {
                result = entry->score;
                return true;
            }
            if (kind == HashFlag::UpperBound && entry->score < call.beta) call.beta = entry->score;
            if (kind == HashFlag::LowerBound && entry->score > call.alpha) {
                const bool usable = !IsReducedTactical(node) ||
                                    (IsMove(call.bestMove) &&
                                     PassesTacticalFilter(cx, node, cx.board.Board[FromSquareOf(call.bestMove)], ToSquareOf(call.bestMove)));
                if (usable) {
                    call.alpha = entry->score;
                    call.lowerEstimate = entry->score;
                }
            }
            if (call.alpha >= call.beta) {
                result = call.alpha;
                return true;
            }
        }
    }
    // Claim the entry for this node.
    if (IsReducedTactical(node)) call.draftWanted = (call.draftWanted - 1) & 0xFF;
    if (!keyMatches) {
        entry->key = node.key;
        entry->check = node.check;
        entry->draft = 0;
    }
    entry->flags |= HashFlag::Busy;
    call.bound = HashFlag::UpperBound;
    return false;
}

// An estimate from the table, the previous iteration or a shallower
// search, and the narrowed window of the root and its children.
// Returns false when a stop arrived.
bool EstimateAndWindow(SearchContext& cx, SearchCall& call) {
    SearchNode& node = call.node;
    // The caller's beta, for re-widening.
    call.callerBeta = call.beta;
    // The estimate.
    if (!call.hashGood) {
        if (call.depth <= 4) {
            call.estimate = MaxScore;
        } else if (IsRoot(node) && call.depth == cx.search.IterationDepth && IsMove(call.killers[0])) {
            if (IsMove(call.killers[1])) node.Push(call.killers[1]);
            call.estimate = cx.search.PreviousScore;
            call.bestMove = call.killers[0];
        } else {
            SearchNode copy;
            CopyWithoutStack(copy, node);
            Move copyKillers[2] = {call.killers[0], call.killers[1]};
            Move copyChildKillers[2] = {call.childKillers[0], call.childKillers[1]};
            Move copyLine[LineLength];
            copyLine[0] = NullMove;
            if (call.depth > 5) {
                call.estimate = Search(cx, copy, call.depth - 4, call.beta, call.alpha, copyKillers, copyChildKillers, copyLine,
                                       call.excluded);
                ReevaluateLine(cx, copy);
            } else {
                call.estimate = FrontierSearch(cx, copy, 1, call.beta, call.alpha, copyKillers, copyChildKillers, copyLine);
            }
            if (Load(cx.engine->StopRequested)) return false;
            if (IsMove(copyLine[0])) call.bestMove = copyLine[0];
        }
    }
    // The window: narrowed around the estimate at the root and its children.
    if (HasGrandparent(node) || call.alpha >= MateBound) {
        call.ceiling = MaxScore;
        return true;
    }
    call.beta = call.estimate + WindowAboveEstimate;
    call.ceiling = call.estimate + CeilingAboveEstimate;
    if (call.beta <= call.alpha) call.beta = call.alpha + 1;
    if (call.beta > call.callerBeta) call.beta = call.callerBeta;
    return true;
}

// A lower bound from a capture or frontier search with a bonus,
// whose best move goes on the stack; the entry is marked as on the line.
void LowerBoundPreSearch(SearchContext& cx, SearchCall& call) {
    SearchNode& node = call.node;
    // The copy, with a bonus and the pre-search line flags.
    SearchNode copy;
    CopyWithoutStack(copy, node);
    copy.staticScore += 30;
    copy.lineFlags |= LineFlag::NoFrontierEvasion | LineFlag::HintFullCaptures;
    Move copyKillers[2] = {call.bestMove, NullMove};
    Move copyChildKillers[2] = {call.childKillers[0], call.childKillers[1]};
    Move copyLine[LineLength];
    copyLine[0] = NullMove;
    // The search.
    if (call.depth > 5) {
        copy.lineFlags &= node.sideInfo->lineFlagMask;
        call.lowerEstimate = FrontierSearch(cx, copy, 1, MaxScore, call.lowerEstimate, copyKillers, copyChildKillers, copyLine);
    } else {
        call.lowerEstimate = CaptureSearch(cx, copy, MaxScore, call.lowerEstimate, copyKillers, copyChildKillers, copyLine);
    }
    // Its move is tried early; a mating capture goes first.
    if (IsMove(copyLine[0]) && node.parent != nullptr) {
        node.Push(copyLine[0]);
        if (call.lowerEstimate > MateBound) call.bestMove = NullMove;
    }
    // The position is now on the search line.
    if (call.entry != nullptr) call.entry->flags |= HashFlag::Busy | HashFlag::OnLine;
}

// At the root, excluded moves and (from depth 7) moves that leave
// the king attacked score 9999 for the child; other moves are announced.
bool RootServices(SearchContext& cx, SearchCall& call, Move move, int& childScore) {
    SearchNode& node = call.node;
    if (IsExcluded(call.excluded, move)) {
        childScore = MaxScore;
        return true;
    }
    if (IsRoot(node) && call.depth == cx.search.IterationDepth && cx.engine->CurrentMoveHook != nullptr && call.depth >= 7) {
        if (IsAttacked(cx, node, cx.board.KingNodeOf(node.side)->square)) {
            childScore = MaxScore;
            return true;
        }
        cx.engine->CurrentMoveHook(call.depth, &call.child);
        cx.search.OnPreviousBest = move == call.bestMove;
    }
    return false;
}

// The child's window, with the draw cap for a mover that cannot
// win and the null window; a re-search of a reversal run takes `childDepth`
// one unit deeper. Returns false when the cap settles the child at 0.
bool ChildWindow(SearchCall& call, int& childDepth, int& childBeta, int& childAlpha) {
    SearchNode& node = call.node;
    SearchNode& child = call.child;
    childBeta = -call.alpha;
    childAlpha = -call.beta;
    const DrawCap cap = ApplyDrawCap(node, child, call.beta, call.alpha, true, childAlpha);
    if (cap == DrawCap::Settled) return false;
    // A reversal run that may end in a repetition: a null window first, one
    // unit more on the re-search.
    if (cap == DrawCap::Raised && child.reversalRun > 0 && childDepth + 1 < call.depth) {
        if (call.researching) childDepth += 1;
        else child.nodeFlags |= NodeFlag::NullWindow;
    }
    if (child.nodeFlags & NodeFlag::NullWindow) childAlpha = childBeta - 1;
    return true;
}

// The capture, frontier or main search of the child.
// `pollStop` tells whether the caller must look at the stop flag (not after
// a capture search).
int SearchChild(SearchContext& cx, SearchCall& call, int childDepth, int childBeta, int childAlpha, bool& pollStop) {
    SearchNode& child = call.child;
    pollStop = false;
    if (childDepth <= 0 && !(HasThreat(child) && child.threatGrade <= 2))
        return CaptureSearch(cx, child, childBeta, childAlpha, call.childKillers, call.grandchildKillers, call.childLine);
    pollStop = true;
    // The last piece left the board: pawn endings are searched deeper,
    // a promotion in one shallower.
    int depth = childDepth;
    if (child.nodeFlags & NodeFlag::PawnEndingBoundary) {
        if (cx.board.NonPawnMaterial == 0)
            depth += 3 + (child.captured->type == QueenType ? 1 : 0);
        else
            depth -= 4;
    }
    if (depth >= 2) {
        UpdateHashKey(cx, child);
        return Search(cx, child, depth, childBeta, childAlpha, call.childKillers, call.grandchildKillers, call.childLine, nullptr);
    }
    return FrontierSearch(cx, child, depth, childBeta, childAlpha, call.childKillers, call.grandchildKillers, call.childLine);
}

// ProbeAlternative: when the best root move's score falls, a shallower
// search without it proposes the next move to try.
void ProbeAlternative(SearchContext& cx, SearchNode& root, int depth, int beta, int alpha, const Move* killers,
                      const Move* childKillers) {
    SearchNode copy;
    CopyWithoutStack(copy, root);
    Move copyKillers[2] = {killers[1], NullMove};
    Move copyChildKillers[2] = {childKillers[0], childKillers[1]};
    const Move excluded[2] = {NullMove, killers[0]};
    Move copyLine[LineLength];
    copyLine[0] = NullMove;
    Search(cx, copy, depth - 4, beta, alpha, copyKillers, copyChildKillers, copyLine, &excluded[1]);
    ReevaluateLine(cx, copy);
    if (IsMove(copyLine[0])) root.Push(copyLine[0]);
}

// The root's reports on a new best move of the first line.
// Returns false when a stop arrived.
bool RootReports(SearchContext& cx, SearchCall& call, Move move, int score) {
    SearchNode& node = call.node;
    // A falling best move: look for the threat and an alternative.
    if (move == call.bestMove && score <= cx.search.PreviousScore - 15) {
        Store(cx.engine->MayStop, 0);
        ThreatSearch(cx, node, -MaxScore, call.depth - 2);
        if (Load(cx.engine->StopRequested)) return false;
        if (call.depth > 5) {
            ProbeAlternative(cx, node, call.depth, call.beta, score, call.killers, call.childKillers);
            if (Load(cx.engine->StopRequested)) return false;
        }
    } else if (move != call.bestMove && score < cx.search.PreviousScore) {
        Store(cx.engine->MayStop, 0);
    }
    // Report the line.
    if (cx.engine->LineReportHook != nullptr) {
        AppendChildLine(call.line, call.childLine);
        cx.engine->LineReportHook(cx, call.depth, score, call.line, score >= call.beta ? 1 : 0);
    }
    return true;
}

// Store the result unless the entry holds something better.
void StoreResult(SearchContext& cx, SearchCall& call) {
    HashEntry* entry = call.entry;
    if (entry == nullptr) return;
    const bool keepEntry = (call.bound != Exact && (call.alpha == entry->score || call.bound != (entry->flags & BoundMask)) &&
                            entry->draft > call.draftWanted) ||
                           (IsReducedTactical(call.node) && call.alpha < call.beta);
    if (keepEntry) {
        entry->flags &= ~(HashFlag::Busy | HashFlag::OnLine);
    } else {
        entry->flags = call.bound;
        entry->score = static_cast<int16_t>(call.alpha);
        entry->draft = static_cast<uint8_t>(call.draftWanted);
        if (IsMove(call.line[0])) entry->SetMove(call.line[0]);
    }
    FinishStore(cx, entry);
}

// How the search of one move ended.
enum class MoveOutcome { Next, Cutoff, Stopped };

// One move, re-searching it while a null-window or
// narrowed search asks for it.
MoveOutcome SearchMove(SearchContext& cx, SearchCall& call, Move move) {
    SearchNode& node = call.node;
    SearchNode& child = call.child;
    const Square to = ToSquareOf(move);
    // A fresh move.
    call.researching = false;
    for (;;) {
        // Play it. A child likely to get a main search of its own starts
        // loading its table slots now, while the child is selected. Below
        // depth 4 a quiet move is mostly reduced to a frontier search (one in
        // twelve gets a main search, against one capture in two), so there
        // only a capture starts the load.
        MakeMove(cx, node, move, child);
        if (call.depth >= 4 || (call.depth == 3 && child.captured != cx.board.EmptyNode())) {
            UpdateHashKey(cx, child);
            PrefetchTable(cx.engine->TranspositionTable, HashKey{child.key, child.check});
        }
        int childScore = 0;
        bool settled = false;
        // Root services.
        if (call.excluded != nullptr) settled = RootServices(cx, call, move, childScore);
        // A decided child.
        call.childLine[0] = NullMove;
        if (!settled && (child.lineFlags & LineFlag::Decided)) {
            childScore = child.staticScore;
            settled = true;
        }
        int childDepth = 0;
        if (!settled) {
            // The first move of a deep node with an open window is searched
            // as a re-search: without reductions.
            if (call.childBaseDepth() >= 5 && call.alpha == -MaxScore && !call.researching) {
                call.researching = true;
                call.savedChildFlags = 0;
            }
            // Child selection.
            settled = SelectChild(cx, call, move, childScore, childDepth);
        }
        if (!settled) {
            // The child's window.
            int childBeta, childAlpha;
            if (!ChildWindow(call, childDepth, childBeta, childAlpha)) {
                childScore = 0;
            } else {
                // Search the child.
                bool pollStop;
                childScore = SearchChild(cx, call, childDepth, childBeta, childAlpha, pollStop);
                if (pollStop && Load(cx.engine->StopRequested)) {
                    UnmakeMove(cx, child);
                    return MoveOutcome::Stopped;
                }
            }
        }
        // Take the move back; stale tables after a full evaluation.
        UnmakeMove(cx, child);
        if (call.fullEvalDone) {
            cx.search.TablesStale = 1;
            call.fullEvalDone = false;
        }
        // Not better than alpha.
        const int score = -childScore;
        if (score <= call.alpha) {
            if (childScore < MaxScore) *call.movesSearched += 1;
            return MoveOutcome::Next;
        }
        // A null-window search beat alpha: search again in full.
        if (child.nodeFlags & NodeFlag::NullWindow) {
            call.researching = true;
            call.savedChildFlags = child.nodeFlags;
            continue;
        }
        // A new best move.
        // Memories.
        RememberBetterMove(node, call.killers, move, node.parent != nullptr && to == DecodeToSquare(node.lastTo),
                           call.moverType);
        // The answer to the node's threat.
        if (HasThreat(node) && !HasHint(child) && to != node.threatFrom)
            node.sideInfo->squareMoves[node.threatTo + 8] = move;
        // New best.
        call.line[0] = move;
        call.line[1] = NullMove;
        call.alpha = score;
        // Root reports of the first line.
        if (IsRoot(node) && call.depth == cx.search.IterationDepth && ExcludesNothing(call.excluded) &&
            !RootReports(cx, call, move, score))
            return MoveOutcome::Stopped;
        // Inside the window, or a fail high.
        if (score < call.beta) {
            AppendChildLine(call.line, call.childLine);
            call.bound = Exact;
            if (node.futilityMargin != -MaxScore) node.futilityMargin = cx.eval.FutilityBase + score - node.staticScore;
            call.lowerEstimate = std::max(call.lowerEstimate, score);
            if (childScore < MaxScore) *call.movesSearched += 1;
            return MoveOutcome::Next;
        }
        if (call.depth >= 3 && call.beta < call.callerBeta && score < call.callerBeta) {
            call.beta = call.callerBeta;
            call.researching = true;
            call.savedChildFlags = child.nodeFlags;
            if (!IsRoot(node) && cx.search.OnPreviousBest) Store(cx.engine->MayStop, 0);
            continue;
        }
        *call.movesSearched += 1;
        call.bound = HashFlag::LowerBound;
        return MoveOutcome::Cutoff;
    }
}

// After a move's search: whether the node is done, stopped or cut off (and
// then stored); its result is then `call.alpha`.
bool NodeIsDone(SearchContext& cx, SearchCall& call, MoveOutcome outcome) {
    if (outcome == MoveOutcome::Stopped) return true;
    if (outcome == MoveOutcome::Cutoff) {
        StoreResult(cx, call);
        return true;
    }
    // Beta falls back to the ceiling.
    if (call.ceiling < call.beta && call.alpha < 9000)
        call.beta = call.ceiling <= call.alpha ? call.alpha + 1 : call.ceiling;
    return false;
}

// A move that waited for another thread's search of its position.
struct DeferredMove {
    Move move;
    Move threatCarry;
    int moverType;
    HashKey key;
};

// The position that `move` leads to, as its child's key.
HashKey ChildKey(SearchContext& cx, SearchNode& node, Move move, SearchNode& child) {
    MakeMove(cx, node, move, child);
    UpdateHashKey(cx, child);
    const HashKey key{child.key, child.check};
    UnmakeMove(cx, child);
    return key;
}

// The move loop of a node while several threads search: each move's
// position is marked as under way while the move is searched, and a move
// (not the node's first) whose position another thread is searching
// waits; the moves that waited are searched after the others, in turn,
// when that thread's result is often in the table. Returns whether the
// node is done (NodeIsDone).
template <class Futility>
[[gnu::noinline]] bool SearchMovesDeferring(SearchContext& cx, SearchCall& call, TriedList& tried, bool& collecting,
                                            Futility isFutile, SearchesUnderWay& underWay) {
    SearchNode& node = call.node;
    const auto searchMarked = [&](Move move, HashKey key) {
        underWay.Started(key);
        const MoveOutcome outcome = SearchMove(cx, call, move);
        underWay.Finished(key);
        return NodeIsDone(cx, call, outcome);
    };
    DeferredMove deferred[MaxDeferredMoves];
    int deferredCount = 0;
    bool searchedOne = false;
    LoopMove m;
    while (NextLoopMove<true>(cx, node, tried, collecting, NextMove, isFutile, call.movesSearched, m)) {
        call.moverType = m.mover->type;
        // Threat carry; in check, only answers to the check.
        if (!CarryThreat(cx, node, m, call.inCheck, call.threatCarry)) continue;
        const HashKey key = ChildKey(cx, node, m.move, call.child);
        if (searchedOne && deferredCount < MaxDeferredMoves && underWay.Searching(key)) {
            deferred[deferredCount++] = DeferredMove{m.move, call.threatCarry, call.moverType, key};
            continue;
        }
        searchedOne = true;
        if (searchMarked(m.move, key)) return true;
    }
    for (int i = 0; i < deferredCount; ++i) {
        call.moverType = deferred[i].moverType;
        call.threatCarry = deferred[i].threatCarry;
        if (searchMarked(deferred[i].move, deferred[i].key)) return true;
    }
    return false;
}

}  // namespace

int Search(SearchContext& cx, SearchNode& node, int depth, int beta, int alpha, Move* killers, Move* childKillers, Move* line,
           const Move* excluded) {
    if (node.ply >= MaxPly) return node.staticScore;
    SearchCall call{node, depth, beta, alpha, killers, childKillers, line, excluded};
    call.lowerEstimate = alpha;
    if (&node == &cx.board.RootNode) call.movesSearched = &cx.search.RootMovesSearched;
    // Before any move.
    // Futility margin, only near the frontier.
    if (depth <= 2 && (!(node.nodeFlags & NodeFlag::ThreatIgnored) || IsReducedTactical(node)))
        node.futilityMargin = cx.eval.FutilityBase + alpha - node.staticScore;
    else
        node.futilityMargin = -MaxScore;
    // Mate distance.
    if (MatedScoreAt(node) >= beta) return beta;
    // Seed the stack.
    SeedMoves(cx, node, killers, false);
    // Table probe, cut-offs and claim.
    int result;
    if (excluded == nullptr && ProbeAndClaim(cx, call, result)) return result;
    if (depth >= 3) {
        // Estimate and window.
        if (!EstimateAndWindow(cx, call)) return call.alpha;
        // Lower-bound pre-search.
        if (!IsReducedTactical(node)) LowerBoundPreSearch(cx, call);
    }
    // The best move is tried first.
    if (IsMove(call.bestMove)) node.Push(call.bestMove);
    // Loop set-up.
    TriedList tried;
    bool collecting = true;
    *call.movesSearched = 0;
    call.fullEvalDone = false;
    call.inCheck = HasKingThreat(node);
    SearchNode& child = call.child;
    child.threatGrade = 0;
    // For each move.
    // Fetch; the tactical filter, futility (a quiet gain below the
    // margin that threatens nothing) and duplicates.
    const auto isFutile = [&cx, &node](const PieceNode* mover, Square from, Square to) {
        return node.futilityMargin >= FutilityFloor && GainIsFutile(cx, node, mover, from, to) &&
               FindThreat(cx, to, mover, ThreatsAboveOwnClass) == NoSquare;
    };
    // While several threads search, moves that another thread is on wait.
    if (cx.engine->UnderWay != nullptr && depth >= DeferralDepth && (node.parent != nullptr || cx.search.HelperSearch)) [[unlikely]] {
        if (SearchMovesDeferring(cx, call, tried, collecting, isFutile, *cx.engine->UnderWay)) return call.alpha;
    } else {
        LoopMove m;
        while (NextLoopMove<true>(cx, node, tried, collecting, NextMove, isFutile, call.movesSearched, m)) {
            call.moverType = m.mover->type;
            // Threat carry; in check, only answers to the check.
            if (!CarryThreat(cx, node, m, call.inCheck, call.threatCarry)) continue;
            // Search the move and take its result (SearchMove).
            if (NodeIsDone(cx, call, SearchMove(cx, call, m.move))) return call.alpha;
        }
    }
    // No more moves: mate or stalemate unless something was searched.
    if (!IsReducedTactical(node) && (call.alpha == -MaxScore || *call.movesSearched == 0))
        call.alpha = IsAttacked(cx, node, cx.board.KingNodeOf(node.side)->square) ? MatedScoreAt(node) : 0;
    // Store and return.
    StoreResult(cx, call);
    return call.alpha;
}

}  // namespace vigil
