// Small pieces shared by the move loops of the searches.
#pragma once

#include <algorithm>

#include "board/attacks.h"
#include "board/board.h"
#include "board/geometry.h"
#include "board/search_node.h"
#include "board/move_generation.h"
#include "board/occupancy.h"
#include "board/types.h"
#include "search/search.h"
#include "search/search_state.h"

namespace vigil {

inline bool IsMove(Move m) { return FromSquareOf(m) != NoSquare; }
inline bool HasHint(const SearchNode& node) { return node.hintTo != NoSquare; }
inline bool HasThreat(const SearchNode& node) { return (node.nodeFlags & NodeFlag::ThreatKnown) != 0; }
// The score of the side to move mated at this node.
inline int MatedScoreAt(const SearchNode& node) { return MatedAtRoot + node.ply; }
// A carried threat, or none (NullMove).
inline bool IsCarried(Move carry) { return ToByteOf(carry) != NoSquare; }
inline bool HasKingThreat(const SearchNode& node) {
    return HasThreat(node) && node.threatTarget->type == KingType;
}

// The moves taken from the stack before the generator first ran at a node;
// the generator's later copies of them are skipped. The set of their
// to-squares answers most questions without a walk over the list.
class TriedList {
public:
    bool Contains(Move m, Square to) const {
        return ((toSquares_ >> BitIndexOf(to)) & 1) != 0 && std::find(moves_, moves_ + count_, m) != moves_ + count_;
    }
    void Add(Move m, Square to) {
        if (count_ == Capacity) return;
        moves_[count_++] = m;
        toSquares_ |= uint64_t{1} << BitIndexOf(to);
    }

private:
    static constexpr int Capacity = 10;
    Move moves_[Capacity];
    int count_ = 0;
    uint64_t toSquares_ = 0;
};

// A copy of a node for an internal search or a walk along a line: every field
// but the move stack, which the copy starts empty.
inline void CopyWithoutStack(SearchNode& to, const SearchNode& from) {
    to = from;
    to.pendingTop = to.pending;
}

// A king's move two files along its rank.
inline bool IsCastlingMove(Move move, int moverType) {
    const int d = ToByteOf(move) - FromSquareOf(move);
    return moverType == KingType && (d == 2 || d == -2);
}

inline bool IsReducedTactical(const SearchNode& node) { return (node.nodeFlags & NodeFlag::ReducedTactical) != 0; }

// The next move of a loop: from the stack while it holds moves, then from
// the generator; the first generator call ends the collecting of tried moves.
inline Move FetchMove(BoardContext& cx, SearchNode& node, bool& collecting,
                      Move (*generate)(BoardContext&, SearchNode&)) {
    if (!node.StackEmpty()) return node.Pop();
    collecting = false;
    return generate(cx, node);
}

// What a move gains on the tables: the victim's score plus the mover's
// table difference.
inline int MoveGain(SearchContext& cx, const PieceNode* mover, Square from, Square to) {
    return cx.board.Board[to]->score + mover->squareTable[to] - mover->squareTable[from];
}

inline bool IsEnPassantCapture(const SearchNode& node, const PieceNode* mover, Square to) {
    return (node.nodeFlags & NodeFlag::EnPassant) && to == node.epSquare && mover->type == PawnType;
}

// A futility margin below this switches futility pruning off (in the
// frontier search only at depth 1).
constexpr int FutilityFloor = -9;

// A quiet gain at or below the node's futility margin (en passant, whose
// victim is not on the to-square, never counts as quiet).
inline bool GainIsFutile(SearchContext& cx, const SearchNode& node, const PieceNode* mover, Square from, Square to) {
    return MoveGain(cx, mover, from, to) <= node.futilityMargin && !IsEnPassantCapture(node, mover, to);
}

// A reduced tactical node tries only recaptures on the last square (unless
// they are switched off), the hint's square, and captures of dearer pieces.
inline bool PassesTacticalFilter(SearchContext& cx, const SearchNode& node, const PieceNode* mover, Square to) {
    return (to == DecodeToSquare(node.lastTo) && (node.nodeFlags & NodeFlag::NoAutoRecapture) == 0) ||
           to == node.hintTo || mover->pieceClass < cx.board.Board[to]->pieceClass;
}

// One move of a move loop, with its squares and its piece.
struct LoopMove {
    Move move;
    Square from;
    Square to;
    PieceNode* mover;
};

// What every move loop of the searches does before it plays a move. The
// moves come from the stack, then from `generate`; a reduced tactical node
// (when `TacticalFilter`) skips the moves its filter rejects; a move for
// which `isFutile(mover, from, to)` holds is skipped, and counted as
// searched in `*searched` unless that is null (the capture search counts
// nothing); a generated copy of a move already tried from the stack is
// skipped. Returns false when no move is left.
template <bool TacticalFilter, class Futility>
inline bool NextLoopMove(SearchContext& cx, SearchNode& node, TriedList& tried, bool& collecting, Move (*generate)(BoardContext&, SearchNode&),
                         Futility isFutile, int* searched, LoopMove& m) {
    for (;;) {
        m.move = FetchMove(cx, node, collecting, generate);
        if (m.move == NullMove) return false;
        m.from = FromSquareOf(m.move);
        m.to = ToSquareOf(m.move);
        m.mover = cx.board.Board[m.from];
        if (TacticalFilter && IsReducedTactical(node) && !PassesTacticalFilter(cx, node, m.mover, m.to)) continue;
        if (isFutile(m.mover, m.from, m.to)) {
            if (searched != nullptr) *searched += 1;
            continue;
        }
        if (tried.Contains(m.move, m.to)) continue;
        if (collecting) tried.Add(m.move, m.to);
        return true;
    }
}

// Whether `to` lands on the threat's target or strictly between the
// threatening piece and its target on their line.
inline bool Interposes(const SearchNode& node, Square to) {
    const int line = RayStep(node.threatTo - node.threatFrom);
    return to == node.threatTo ||
           (line == RayStep(to - node.threatFrom) && RayStep(node.threatTo - to) == line);
}

// Whether a move leaves the node's known threat standing: it neither takes
// the threatening piece (en passant included), nor moves the threatened
// piece, nor interposes.
// Castling moves the threatened piece when its rook stands on the target;
// carrying the threat on would hand the child a capture of an empty square.
inline bool LeavesThreat(const SearchNode& node, const PieceNode* mover, Square from, Square to) {
    if (to == node.threatFrom || from == node.threatTo) return false;
    if (mover->type == KingType && (to - from == 2 || from - to == 2) &&
        (to > from ? from + 3 : from - 4) == node.threatTo)
        return false;
    if (IsEnPassantCapture(node, mover, to) && node.threatFrom + 16 * node.side == to) return false;
    return !Interposes(node, to);
}

// The threat the child inherits: the node's own while the move leaves it
// standing, else none. In check only answers to the check are searched:
// returns false for a move that leaves the check standing.
inline bool CarryThreat(SearchContext& cx, const SearchNode& node, const LoopMove& m, bool inCheck, Move& carry) {
    carry = NullMove;
    if (HasThreat(node) && LeavesThreat(node, m.mover, m.from, m.to)) {
        if (inCheck && cx.board.Board[m.to]->type != KingType) return false;
        carry = node.threat();
    }
    return true;
}

// The first step of grading a child's threat: what the moved piece threatens
// now (`limit` as for FindThreat) or else, in a node that left its threat
// unanswered and with a move that does not touch the hint's squares, what
// the hint's piece still threatens. A threat found is recorded in the child
// (its move, its target, ThreatKnown); returns it, or NullMove when there is
// none. The caller then grades it.
inline Move RecordChildThreat(SearchContext& cx, const SearchNode& node, SearchNode& child, Move move, int limit) {
    const Square from = FromSquareOf(move);
    const Square to = ToSquareOf(move);
    Square threatFrom = to;
    Square t = FindThreat(cx, to, cx.board.Board[to], limit);
    if (t == NoSquare && (node.nodeFlags & NodeFlag::ThreatIgnored) && from != node.hintFrom && to != node.hintTo &&
        cx.board.Board[node.hintFrom] != cx.board.EmptyNode()) {
        threatFrom = node.hintFrom;
        t = FindThreat(cx, threatFrom, cx.board.Board[threatFrom], ThreatsAboveOwnClass);
    }
    if (t == NoSquare) return NullMove;
    const Move threat = MakeMoveValue(threatFrom, t);
    child.SetThreat(threat);
    child.nodeFlags |= NodeFlag::ThreatKnown;
    child.threatTarget = cx.board.Board[t];
    return threat;
}

// What a threat would win on the tables: its target's score plus the
// threatening piece's table difference.
inline int ThreatGain(SearchContext& cx, Move threat) {
    const Square from = FromSquareOf(threat), to = ToSquareOf(threat);
    const PieceNode* threatener = cx.board.Board[from];
    return threatener->squareTable[to] - threatener->squareTable[from] + cx.board.Board[to]->score;
}

// The draw cap: a mover that cannot win (its no-win flag is on the line, or,
// with `reversals`, the child's reversal run has begun) scores at most 0.
// It applies only while beta is above 0: it settles the child at 0 when alpha
// is already 0 or more, and otherwise raises the child's alpha to 0.
enum class DrawCap { None, Raised, Settled };
inline DrawCap ApplyDrawCap(const SearchNode& node, const SearchNode& child, int beta, int alpha, bool reversals,
                            int& childAlpha) {
    if (beta <= 0) return DrawCap::None;
    if (!((reversals && child.reversalRun > 0) || (child.lineFlags & node.sideInfo->noWinBit))) return DrawCap::None;
    if (alpha >= 0) return DrawCap::Settled;
    childAlpha = 0;
    return DrawCap::Raised;
}

// Seeds the remembered moves of a Search or FrontierSearch node: killers,
// the answer to the node's threat, and the capture of the threatening or
// last-moved piece. The last push is tried first.
// The inherited hint goes last (tried first) unless the parent pushed it.
inline void SeedMoves(SearchContext& cx, SearchNode& node, const Move* killers, bool secondKillerNeedsNoHint) {
    if ((node.nodeFlags & NodeFlag::ReducedTactical) == 0) {
        // Killers, the second one first.
        if (IsMove(killers[0])) {
            if (IsMove(killers[1]) && !(secondKillerNeedsNoHint && HasHint(node))) PushCandidate(cx, node, killers[1]);
            PushCandidate(cx, node, killers[0]);
        }
        // The remembered answer to the threat; then take the threatening
        // piece, or else the piece that just moved.
        Square captureSquare;
        if (HasThreat(node)) {
            const Move answer = node.sideInfo->squareMoves[node.threatTo + 8];
            if (IsMove(answer)) PushCandidate(cx, node, answer);
            captureSquare = node.threatFrom;
        } else {
            captureSquare = node.lastTo < 0 ? NoSquare : node.lastTo;
        }
        PushCaptureOn(cx, node, captureSquare);
    }
    if (HasHint(node) && (node.nodeFlags & NodeFlag::HintPushed) == 0) node.Push(node.hint());
}

// A better move is remembered: a recapture (not by a pawn) as the side's
// reply for that square, anything else as the first killer.
inline void RememberBetterMove(SearchNode& node, Move* killers, Move move, bool isRecapture, int moverType) {
    if (isRecapture) {
        if (moverType != PawnType) node.sideInfo->squareMoves[ToSquareOf(move)] = move;
    } else if (move != killers[0] && move != node.hint()) {
        killers[1] = killers[0];
        killers[0] = move;
    }
}

// Copies a child's line behind the node's best move.
inline void AppendChildLine(Move* line, const Move* childLine) {
    std::copy(childLine, childLine + LineLength - 1, line + 1);
}

}  // namespace vigil
