#include "board/move_generation.h"

#include <cstring>
#include <initializer_list>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/rays.h"

namespace vigil {

namespace {

constexpr int KingCodeBlack = 0, KnightCodeBlack = 4, KnightCodeWhite = 8, KingCodeWhite = 12;

// The Move from `from` to `from + offset`; the offsets of the pawn tables
// below reach the under-promotion encodings (16-bit wrap-around included).
constexpr Move MoveBy(Square from, int offset) {
    return static_cast<Move>(from * 257 + offset);
}
constexpr Move PlainMove(Square from, Square to) { return MakeMoveValue(from, to); }

bool IsEmpty(BoardContext& cx, Square square) { return cx.board.Board[square] == cx.board.EmptyNode(); }

// The squares of the pieces of one colour.
uint64_t PiecesOfColour(BoardContext& cx, int colour) {
    const uint64_t* kinds = cx.board.Occupancy.byCode + (colour == White ? WhitePawnCode : 0);
    return kinds[0] | kinds[1] | kinds[2] | kinds[3] | kinds[4] | kinds[5];
}

// Whether the set holds the bit of the on-board square t.
bool HoldsSquare(uint64_t set, Square t) { return (set >> BitIndexOf(t)) & 1; }

// Threat first: steers the cursor so that the threatened piece is generated
// before all others and skipped when the walk reaches it again.
void SteerToThreat(SearchNode& node) {
    PieceNode* head = &node.sideInfo->head;
    PieceNode* target = node.threatTarget;
    if (node.genCursor == head) {
        node.genCursor = target->prev;
    } else if (node.genCursor == target) {
        node.genCursor = head->next == target ? target : head;
    } else if (node.genCursor->next == target) {
        node.genCursor = target;
    }
}

// Castling: both squares between king and rook (three on the queen side)
// empty, the rook on its corner, king and crossing square not attacked.
void PushCastling(BoardContext& cx, SearchNode& node, Square s) {
    const bool white = node.side == White;
    if ((node.lineFlags & (white ? LineFlag::WhiteKingSide : LineFlag::BlackKingSide)) && IsEmpty(cx, s + 1) &&
        IsEmpty(cx, s + 2) && cx.board.Board[s + 3]->type == RookType && cx.board.Board[s + 3]->colour == node.side &&
        !IsAttacked(cx, node, s) && !IsAttacked(cx, node, s + 1))
        node.Push(PlainMove(s, s + 2));
    if ((node.lineFlags & (white ? LineFlag::WhiteQueenSide : LineFlag::BlackQueenSide)) && IsEmpty(cx, s - 1) &&
        IsEmpty(cx, s - 2) && IsEmpty(cx, s - 3) && cx.board.Board[s - 4]->type == RookType && cx.board.Board[s - 4]->colour == node.side &&
        !IsAttacked(cx, node, s) && !IsAttacked(cx, node, s - 1))
        node.Push(PlainMove(s, s - 2));
}

// En-passant captures are produced once per node, together with the king.
void PushEnPassant(BoardContext& cx, SearchNode& node) {
    if ((node.nodeFlags & NodeFlag::EnPassant) == 0) return;
    const Square ep = node.epSquare;
    if (node.side == White) {
        if (cx.board.Board[ep - 15]->code == WhitePawnCode) node.Push(PlainMove(ep - 15, ep));
        if (cx.board.Board[ep - 17]->code == WhitePawnCode) node.Push(PlainMove(ep - 17, ep));
    } else {
        if (cx.board.Board[ep + 15]->code == BlackPawnCode) node.Push(PlainMove(ep + 15, ep));
        if (cx.board.Board[ep + 17]->code == BlackPawnCode) node.Push(PlainMove(ep + 17, ep));
    }
}

// Steps and jumps of a king or knight (attack slot `slot`): every step onto
// a square in its reach that none of its own pieces holds, in the order of
// its steps. Each step is written and kept when it lands on such a square,
// without a branch (a step off the board is masked onto some square of the
// board, whose bit the first test discards): the stack holds at most the
// four castling and en-passant moves before them.
void PushSteps(BoardContext& cx, SearchNode& node, const PieceNode* piece, int slot) {
    const Square s = piece->square;
    const uint64_t targets = ReachingSquares(s)[slot] & ~PiecesOfColour(cx, node.side);
    Move* top = node.pendingTop;
    assert(top + 8 <= node.pending + PendingCapacity);
    for (const int32_t* d = piece->firstDirection; d <= piece->lastDirection; ++d) {
        const Square t = s + *d;
        *top = PlainMove(s, t);
        top += ((t & 0x88) == 0) & HoldsSquare(targets, t & 0x77);
    }
    node.pendingTop = top;
}

// Slides of a bishop, rook or queen, direction by direction. A line's
// moves, near to far, are the empty squares up to the first piece or the
// edge, and that piece when it is an enemy. Their count is read from the
// occupancy sets, without a branch per square: eight steps along the line
// are written in any case and the count of them kept. The writes go to a
// scratch list long enough for the steps past the last move, which is then
// copied onto the node's empty stack.
void PushSlides(BoardContext& cx, SearchNode& node, const PieceNode* piece, uint64_t enemies) {
    assert(node.StackEmpty());
    constexpr int MaxSlides = 27, StepsWritten = 8;
    static_assert(MaxSlides <= PendingCapacity);
    Move written[MaxSlides + StepsWritten];
    int count = 0;
    const Square s = piece->square;
    const uint64_t occupied = cx.board.Occupancy.all;
    for (const int32_t* d = piece->firstDirection; d <= piece->lastDirection; ++d) {
        const int index = static_cast<int>(d - Directions);
        const uint64_t blockers = SquaresBeyond(s, index) & occupied;
        const Square stop = (index & 1) == 0 ? NearestAboveOrH8(blockers) : NearestBelowOrA1(blockers);
        const int empties = blockers != 0 ? KingDistance(stop - s) - 1 : RayLength(s, index);
        const Move first = PlainMove(s, s), step = static_cast<Move>(*d * 256);
        for (int k = 0; k < StepsWritten; ++k) written[count + k] = static_cast<Move>(first + step * (k + 1));
        count += empties + HoldsSquare(blockers & enemies, stop);
    }
    assert(count <= MaxSlides);
    std::memcpy(node.pending, written, sizeof node.pending);
    node.pendingTop = node.pending + count;
}

// The captures of a king or knight (attack slot `slot`): the enemies in its
// reach. One target is the usual case; several go in the order of the
// piece's steps.
void PushStepCaptures(SearchNode& node, const PieceNode* piece, int slot, uint64_t enemies) {
    const Square s = piece->square;
    const uint64_t targets = ReachingSquares(s)[slot] & enemies;
    if (targets == 0) return;
    if ((targets & (targets - 1)) == 0) {
        node.Push(PlainMove(s, FirstSquareOf(targets)));
        return;
    }
    for (const int32_t* d = piece->firstDirection; d <= piece->lastDirection; ++d) {
        const Square t = s + *d;
        if ((t & 0x88) == 0 && HoldsSquare(targets, t)) node.Push(PlainMove(s, t));
    }
}

// The captures among a slider's moves: along each line the first occupied
// square, read from the occupancy set instead of stepping over the empty
// ones. The directions come in pairs, up the board and then down the same
// line. An empty line's scan lands on h8 or a1, which the enemies on the
// line do not hold.
void PushSlideCaptures(BoardContext& cx, SearchNode& node, const PieceNode* piece, uint64_t enemies) {
    const Square s = piece->square;
    const uint64_t occupied = cx.board.Occupancy.all;
    for (const int32_t* d = piece->firstDirection; d < piece->lastDirection; d += 2) {
        const int up = static_cast<int>(d - Directions);
        const uint64_t above = SquaresBeyond(s, up) & occupied, below = SquaresBeyond(s, up + 1) & occupied;
        const Square upper = NearestAboveOrH8(above), lower = NearestBelowOrA1(below);
        if (HoldsSquare(above & enemies, upper)) node.Push(PlainMove(s, upper));
        if (HoldsSquare(below & enemies, lower)) node.Push(PlainMove(s, lower));
    }
}

// A pawn move onto the last rank, pushed so that it comes out as queen,
// knight, bishop, rook.
void PushPromotions(SearchNode& node, Square s, int plainOffset, int step) {
    node.Push(MoveBy(s, plainOffset + step));
    node.Push(MoveBy(s, plainOffset + 2 * step));
    node.Push(MoveBy(s, plainOffset + 3 * step));
    node.Push(MoveBy(s, plainOffset));
}

// All moves of a white pawn on s.
void PushWhitePawnMoves(BoardContext& cx, SearchNode& node, Square s) {
    const bool lastStep = s >= 0x60;
    if (IsEmpty(cx, s + 16)) {
        if (lastStep)
            PushPromotions(node, s, 0x1000, 0x1000);
        else
            node.Push(MoveBy(s, 0x1000));
        if (s < 0x20 && IsEmpty(cx, s + 32)) node.Push(MoveBy(s, 0x2000));
    }
    for (int offset : {15, 17}) {
        if (cx.board.Board[s + offset]->colour >= 0) continue;
        if (lastStep)
            PushPromotions(node, s, offset * 256, 0x1000);
        else
            node.Push(MoveBy(s, offset * 256));
    }
}

// All moves of a black pawn on s (the mirror image).
void PushBlackPawnMoves(BoardContext& cx, SearchNode& node, Square s) {
    const bool lastStep = s < 0x20;
    if (IsEmpty(cx, s - 16)) {
        if (lastStep)
            PushPromotions(node, s, -0x1000, -0x1000);
        else
            node.Push(MoveBy(s, -0x1000));
        if (s >= 0x60 && IsEmpty(cx, s - 32)) node.Push(MoveBy(s, -0x2000));
    }
    for (int offset : {15, 17}) {
        if (cx.board.Board[s - offset]->colour <= 0) continue;
        if (lastStep)
            PushPromotions(node, s, -offset * 256, -0x1000);
        else
            node.Push(MoveBy(s, -offset * 256));
    }
}

// The tactical moves of a pawn: advances to the seventh or eighth rank, then
// plain captures, towards +15 / -15 first, then +17 / -17: for white the
// lower of the two squares first, for black the higher. The squares a pawn
// takes on are those from which a pawn of the other colour would take on
// its own square.
void PushPawnCaptures(BoardContext& cx, SearchNode& node, const PieceNode* pawn, uint64_t enemies) {
    const Square s = pawn->square;
    const bool white = node.side == White;
    const Square ahead = white ? s + 16 : s - 16;
    const bool advanceCounts = white ? s >= 0x50 : s < 0x30;
    if (advanceCounts && IsEmpty(cx, ahead)) node.Push(PlainMove(s, ahead));
    const uint64_t targets = ReachingSquares(s)[white ? BlackPawnSlot : WhitePawnSlot] & enemies;
    if (targets == 0) return;
    const Square lower = NearestAboveOrH8(targets), upper = NearestBelowOrA1(targets);
    node.Push(PlainMove(s, white ? lower : upper));
    if (lower != upper) node.Push(PlainMove(s, white ? upper : lower));
}

// Advances the cursor to the next piece and pushes its moves. Returns false
// at the end of the list.
bool RefillWithNextPiece(BoardContext& cx, SearchNode& node) {
    PieceNode* piece = node.genCursor->next;
    node.genCursor = piece;
    switch (piece->code) {
        case EmptyCode:
            return false;
        case KingCodeBlack:
        case KingCodeWhite:
            PushCastling(cx, node, piece->square);
            PushEnPassant(cx, node);
            PushSteps(cx, node, piece, KingSlot);
            break;
        case KnightCodeBlack:
        case KnightCodeWhite:
            PushSteps(cx, node, piece, KnightSlot);
            break;
        case WhitePawnCode:
            PushWhitePawnMoves(cx, node, piece->square);
            break;
        case BlackPawnCode:
            PushBlackPawnMoves(cx, node, piece->square);
            break;
        default:
            PushSlides(cx, node, piece, PiecesOfColour(cx, node.otherSide));
            break;
    }
    return true;
}

// Advances the cursor to the next piece and pushes its tactical moves;
// `enemies` holds the squares of the other side's pieces. Returns false at
// the end of the list.
bool RefillWithNextCaptures(BoardContext& cx, SearchNode& node, uint64_t enemies) {
    PieceNode* piece = node.genCursor->next;
    node.genCursor = piece;
    switch (piece->code) {
        case EmptyCode:
            return false;
        case KingCodeBlack:
        case KingCodeWhite:
            PushEnPassant(cx, node);
            PushStepCaptures(node, piece, KingSlot, enemies);
            break;
        case KnightCodeBlack:
        case KnightCodeWhite:
            PushStepCaptures(node, piece, KnightSlot, enemies);
            break;
        case WhitePawnCode:
        case BlackPawnCode:
            PushPawnCaptures(cx, node, piece, enemies);
            break;
        default:
            PushSlideCaptures(cx, node, piece, enemies);
            break;
    }
    return true;
}

// Whether every square strictly between from and to (two squares of one
// line) is empty: one test of the occupancy set.
bool PathIsClear(BoardContext& cx, Square from, Square to) { return (SquaresBetween(from, to) & cx.board.Occupancy.all) == 0; }

// The geometric test of a remembered move for the mover's type.
bool MoveFitsPiece(BoardContext& cx, const SearchNode& node, const PieceNode* mover, const PieceNode* target, Square from, Square to) {
    if (mover->type == PawnType) {
        const Square front = from + 16 * node.side;
        if (to == front - 1 || to == front + 1) return target != cx.board.EmptyNode();  // no en passant from memory
        if (target != cx.board.EmptyNode()) return false;
        if (to == front) return true;
        return IsEmpty(cx, front) && to - front == front - from && (from < 0x20 || from >= 0x60);
    }
    if ((AttackBits(to - from) & mover->attackBit) == 0) return false;
    if (mover->type == KnightType || mover->type == KingType) return true;  // castling never fits
    return PathIsClear(cx, from, to);
}

}  // namespace

Move NextMove(BoardContext& cx, SearchNode& node) {
    // 1. Moves already pending.
    if (!node.StackEmpty()) return node.Pop();
    // 2. Refill from the next piece, the threatened one first.
    while (node.StackEmpty()) {
        if ((node.nodeFlags & NodeFlag::ThreatKnown) && node.threatTarget != cx.board.EmptyNode()) SteerToThreat(node);
        if (!RefillWithNextPiece(cx, node)) return NullMove;
    }
    // 3. The last pushed comes out first.
    return node.Pop();
}

// Ordinary moves are checked by the piece's geometry; castling, en passant
// and under-promotions (and anything else odd) by generating the moves.
bool IsGenerated(BoardContext& cx, const SearchNode& node, Move move) {
    const Square from = FromSquareOf(move);
    const int toByte = ToByteOf(move);
    const PieceNode* mover = cx.board.Board[from];
    if (mover->colour != node.side) return false;
    if (toByte >= 0 && IsOnBoard(toByte)) {
        const PieceNode* target = cx.board.Board[toByte];
        if (target->colour == node.side) return false;
        if (MoveFitsPiece(cx, node, mover, target, from, toByte)) return true;
        const bool mayBeSpecial = mover->type == KingType || (mover->type == PawnType && target == cx.board.EmptyNode());
        if (!mayBeSpecial) return false;
    }
    SearchNode scratch = node;
    scratch.pendingTop = scratch.pending;
    scratch.genCursor = &scratch.sideInfo->head;
    scratch.nodeFlags &= ~NodeFlag::ThreatKnown;
    for (Move m = NextMove(cx, scratch); m != NullMove; m = NextMove(cx, scratch))
        if (m == move) return true;
    return false;
}

Move NextCapture(BoardContext& cx, SearchNode& node) {
    if (!node.StackEmpty()) return node.Pop();
    const uint64_t enemies = PiecesOfColour(cx, node.otherSide);
    while (node.StackEmpty())
        if (!RefillWithNextCaptures(cx, node, enemies)) return NullMove;
    return node.Pop();
}

void PushCandidate(BoardContext& cx, SearchNode& node, Move move) {
    const Square from = FromSquareOf(move);
    const int toByte = ToByteOf(move);
    // 1. The mover must be ours.
    const PieceNode* mover = cx.board.Board[from];
    if (mover->colour != node.side) return;
    // 2. Under-promotions are never taken from memory (nor anything off the board).
    if (toByte < 0 || !IsOnBoard(toByte)) return;
    const Square to = toByte;
    // 3. No capture of our own pieces.
    const PieceNode* target = cx.board.Board[to];
    if (target->colour == node.side) return;
    // 4. The move must promise more than the futility margin.
    if (mover->squareTable[to] - mover->squareTable[from] + target->score <= node.futilityMargin) return;
    // 5. It must be a move this piece can make here.
    if (!MoveFitsPiece(cx, node, mover, target, from, to)) return;
    // 6. Take it.
    node.Push(move);
}

void PushCaptureOn(BoardContext& cx, SearchNode& node, Square square) {
    if (square == NoSquare) return;
    const Square attacker = FindAttacker(cx, square, &node.sideInfo->head);
    if (attacker != NoSquare) node.Push(PlainMove(attacker, square));
}

void PushPawnCaptureOn(BoardContext& cx, SearchNode& node, Square square) {
    if (square == NoSquare) return;
    const int pawnCode = node.side == White ? WhitePawnCode : BlackPawnCode;
    const Square behind = square - 16 * node.side;
    if (cx.board.Board[behind - 1]->code == pawnCode) {
        node.Push(PlainMove(behind - 1, square));
    } else if (cx.board.Board[behind + 1]->code == pawnCode) {
        node.Push(PlainMove(behind + 1, square));
    } else {
        const Move reply = node.sideInfo->squareMoves[square];
        if (FromSquareOf(reply) != NoSquare) PushCandidate(cx, node, reply);
    }
}

}  // namespace vigil
