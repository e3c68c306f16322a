#include "board/move_generation.h"

#include <cstdint>
#include <initializer_list>

#include "board/attacks.h"
#include "board/geometry.h"

namespace vigil {

namespace {

constexpr int KingCodeBlack = 0, RookCodeBlack = 2, BishopCodeBlack = 3, KnightCodeBlack = 4;
constexpr int KnightCodeWhite = 8, BishopCodeWhite = 9, RookCodeWhite = 10, KingCodeWhite = 12;

// The Move from `from` to `from + offset`; the offsets of the pawn tables
// below reach the under-promotion encodings (16-bit wrap-around included).
constexpr Move MoveBy(Square from, int offset) {
    return static_cast<Move>(from * 257 + offset);
}
constexpr Move PlainMove(Square from, Square to) { return MakeMoveValue(from, to); }

bool IsEmpty(Square square) { return Board[square] == EmptyNode; }

// The piece records lie in one pool: the black pieces in records 0-15,
// EmptyNode in 16, the white pieces in 17-32, BorderNode right after. A
// record never changes colour (a promotion changes only its kind), so the
// address in Board[t] alone tells what stands on t: an enemy of white is a
// record in 0-15, an enemy of black one in 17-32; "empty or an enemy" is
// 0-16 for white, 16-32 for black. One unsigned comparison, without reading
// the record.
class PoolBlock {
public:
    PoolBlock(const PieceNode* first, int records)
        : first_(Address(first)), bytes_(records * sizeof(PieceNode)) {}
    bool Holds(const PieceNode* node) const { return Address(node) - first_ < bytes_; }

private:
    static uintptr_t Address(const PieceNode* node) { return reinterpret_cast<uintptr_t>(node); }
    uintptr_t first_;
    uintptr_t bytes_;
};

PoolBlock EnemiesOf(int side) { return PoolBlock(&Brd.NodePool[side == White ? 0 : 17], 16); }
PoolBlock EmptyOrEnemyOf(int side) { return PoolBlock(&Brd.NodePool[side == White ? 0 : 16], 17); }

// Pushes s→t when Board[t] lies in `block`. The refills below start on an
// empty stack and write through a local top pointer, stored back once: one
// piece yields at most 27 moves (a queen in the open), so no push needs the
// stack's bound test.
Move* PushIfIn(Move* top, PoolBlock block, Square s, Square t) {
    if (block.Holds(Board[t])) *top++ = PlainMove(s, t);
    return top;
}

// Steps of a king or jumps of a knight (Count entries of Directions from
// First) onto an empty or enemy square, or (captures only) an enemy square.
template <int First, int Count>
Move* PushSteps(Move* top, PoolBlock targets, Square s) {
    for (int i = First; i < First + Count; ++i) top = PushIfIn(top, targets, s, s + Directions[i]);
    return top;
}

// Slides of a bishop, rook or queen, line by line: every empty square (unless
// captures only), then the first piece if it is an enemy.
template <bool CapturesOnly, int First, int Count>
Move* PushSlides(Move* top, PoolBlock enemies, Square s) {
    for (int i = First; i < First + Count; ++i) {
        const int step = Directions[i];
        Square t = s + step;
        for (; Board[t] == EmptyNode; t += step)
            if (!CapturesOnly) *top++ = PlainMove(s, t);
        top = PushIfIn(top, enemies, s, t);
    }
    return top;
}

// The tactical moves of a pawn: the advance to the seventh or eighth rank,
// then the capture towards +15 / -15, then towards +17 / -17 (popped in the
// reverse order).
Move* PushPawnCaptures(Move* top, PoolBlock enemies, Square s, int side) {
    const int forward = 16 * side;
    const bool advanceCounts = side == White ? s >= 0x50 : s < 0x30;
    if (advanceCounts && IsEmpty(s + forward)) *top++ = PlainMove(s, s + forward);
    top = PushIfIn(top, enemies, s, s + forward - side);
    return PushIfIn(top, enemies, s, s + forward + side);
}

// En-passant captures are produced once per node, together with the king.
Move* PushEnPassant(Move* top, const SearchNode& node) {
    if ((node.nodeFlags & NodeFlag::EnPassant) == 0) return top;
    const Square ep = node.epSquare;
    const int pawnCode = node.side == White ? WhitePawnCode : BlackPawnCode;
    // White: from ep - 15, then ep - 17; black: from ep + 15, then ep + 17.
    const Square near = ep - 16 * node.side + node.side, far = ep - 16 * node.side - node.side;
    if (Board[near]->code == pawnCode) *top++ = PlainMove(near, ep);
    if (Board[far]->code == pawnCode) *top++ = PlainMove(far, ep);
    return top;
}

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
void PushCastling(SearchNode& node, Square s) {
    const bool white = node.side == White;
    if ((node.lineFlags & (white ? LineFlag::WhiteKingSide : LineFlag::BlackKingSide)) && IsEmpty(s + 1) &&
        IsEmpty(s + 2) && Board[s + 3]->type == RookType && Board[s + 3]->colour == node.side &&
        !IsAttacked(node, s) && !IsAttacked(node, s + 1))
        node.Push(PlainMove(s, s + 2));
    if ((node.lineFlags & (white ? LineFlag::WhiteQueenSide : LineFlag::BlackQueenSide)) && IsEmpty(s - 1) &&
        IsEmpty(s - 2) && IsEmpty(s - 3) && Board[s - 4]->type == RookType && Board[s - 4]->colour == node.side &&
        !IsAttacked(node, s) && !IsAttacked(node, s - 1))
        node.Push(PlainMove(s, s - 2));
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
void PushWhitePawnMoves(SearchNode& node, Square s) {
    const bool lastStep = s >= 0x60;
    if (IsEmpty(s + 16)) {
        if (lastStep)
            PushPromotions(node, s, 0x1000, 0x1000);
        else
            node.Push(MoveBy(s, 0x1000));
        if (s < 0x20 && IsEmpty(s + 32)) node.Push(MoveBy(s, 0x2000));
    }
    for (int offset : {15, 17}) {
        if (Board[s + offset]->colour >= 0) continue;
        if (lastStep)
            PushPromotions(node, s, offset * 256, 0x1000);
        else
            node.Push(MoveBy(s, offset * 256));
    }
}

// All moves of a black pawn on s (the mirror image).
void PushBlackPawnMoves(SearchNode& node, Square s) {
    const bool lastStep = s < 0x20;
    if (IsEmpty(s - 16)) {
        if (lastStep)
            PushPromotions(node, s, -0x1000, -0x1000);
        else
            node.Push(MoveBy(s, -0x1000));
        if (s >= 0x60 && IsEmpty(s - 32)) node.Push(MoveBy(s, -0x2000));
    }
    for (int offset : {15, 17}) {
        if (Board[s - offset]->colour <= 0) continue;
        if (lastStep)
            PushPromotions(node, s, -offset * 256, -0x1000);
        else
            node.Push(MoveBy(s, -offset * 256));
    }
}

// Advances the cursor to the next piece and pushes its moves. Returns false
// at the end of the list.
bool RefillWithNextPiece(SearchNode& node) {
    PieceNode* piece = node.genCursor->next;
    node.genCursor = piece;
    const Square s = piece->square;
    switch (piece->code) {
        case EmptyCode:
            return false;
        case KingCodeBlack:
        case KingCodeWhite:
            PushCastling(node, s);
            node.pendingTop = PushEnPassant(node.pendingTop, node);
            node.pendingTop = PushSteps<0, 8>(node.pendingTop, EmptyOrEnemyOf(node.side), s);
            break;
        case KnightCodeBlack:
        case KnightCodeWhite:
            node.pendingTop = PushSteps<8, 8>(node.pending, EmptyOrEnemyOf(node.side), s);
            break;
        case WhitePawnCode:
            PushWhitePawnMoves(node, s);
            break;
        case BlackPawnCode:
            PushBlackPawnMoves(node, s);
            break;
        case BishopCodeBlack:
        case BishopCodeWhite:
            node.pendingTop = PushSlides<false, 4, 4>(node.pending, EnemiesOf(node.side), s);
            break;
        case RookCodeBlack:
        case RookCodeWhite:
            node.pendingTop = PushSlides<false, 0, 4>(node.pending, EnemiesOf(node.side), s);
            break;
        default:
            node.pendingTop = PushSlides<false, 0, 8>(node.pending, EnemiesOf(node.side), s);
            break;
    }
    return true;
}

// Whether every square strictly between from and to (along RayStep) is empty.
bool PathIsClear(Square from, Square to) {
    const int step = RayStep(to - from);
    for (Square s = from + step; s != to; s += step)
        if (!IsEmpty(s)) return false;
    return true;
}

// The geometric test of a remembered move for the mover's type.
bool MoveFitsPiece(const SearchNode& node, const PieceNode* mover, const PieceNode* target, Square from, Square to) {
    if (mover->type == PawnType) {
        const Square front = from + 16 * node.side;
        if (to == front - 1 || to == front + 1) return target != EmptyNode;  // no en passant from memory
        if (target != EmptyNode) return false;
        if (to == front) return true;
        return IsEmpty(front) && to - front == front - from && (from < 0x20 || from >= 0x60);
    }
    if ((AttackBits(to - from) & mover->attackBit) == 0) return false;
    if (mover->type == KnightType || mover->type == KingType) return true;  // castling never fits
    return PathIsClear(from, to);
}

}  // namespace

Move NextMove(SearchNode& node) {
    // 1. Moves already pending.
    if (!node.StackEmpty()) return node.Pop();
    // 2. Refill from the next piece, the threatened one first.
    const bool threatFirst = (node.nodeFlags & NodeFlag::ThreatKnown) && node.threatTarget != EmptyNode;
    while (node.StackEmpty()) {
        if (threatFirst) SteerToThreat(node);
        if (!RefillWithNextPiece(node)) return NullMove;
    }
    // 3. The last pushed comes out first.
    return node.Pop();
}

// Ordinary moves are checked by the piece's geometry; castling, en passant
// and under-promotions (and anything else odd) by generating the moves.
bool IsGenerated(const SearchNode& node, Move move) {
    const Square from = FromSquareOf(move);
    const int toByte = ToByteOf(move);
    const PieceNode* mover = Board[from];
    if (mover->colour != node.side) return false;
    if (toByte >= 0 && IsOnBoard(toByte)) {
        const PieceNode* target = Board[toByte];
        if (target->colour == node.side) return false;
        if (MoveFitsPiece(node, mover, target, from, toByte)) return true;
        const bool mayBeSpecial = mover->type == KingType || (mover->type == PawnType && target == EmptyNode);
        if (!mayBeSpecial) return false;
    }
    SearchNode scratch = node;
    scratch.pendingTop = scratch.pending;
    scratch.genCursor = &scratch.sideInfo->head;
    scratch.nodeFlags &= ~NodeFlag::ThreatKnown;
    for (Move m = NextMove(scratch); m != NullMove; m = NextMove(scratch))
        if (m == move) return true;
    return false;
}

Move NextCapture(SearchNode& node) {
    if (!node.StackEmpty()) return node.Pop();
    const PoolBlock enemies = EnemiesOf(node.side);
    Move* const bottom = node.pending;
    Move* top = bottom;
    PieceNode* piece = node.genCursor;
    do {
        piece = piece->next;
        const Square s = piece->square;
        switch (piece->code) {
            case EmptyCode:
                node.genCursor = piece;
                return NullMove;
            case KingCodeBlack:
            case KingCodeWhite:
                top = PushEnPassant(top, node);
                top = PushSteps<0, 8>(top, enemies, s);
                break;
            case KnightCodeBlack:
            case KnightCodeWhite:
                top = PushSteps<8, 8>(top, enemies, s);
                break;
            case WhitePawnCode:
            case BlackPawnCode:
                top = PushPawnCaptures(top, enemies, s, node.side);
                break;
            case BishopCodeBlack:
            case BishopCodeWhite:
                top = PushSlides<true, 4, 4>(top, enemies, s);
                break;
            case RookCodeBlack:
            case RookCodeWhite:
                top = PushSlides<true, 0, 4>(top, enemies, s);
                break;
            default:
                top = PushSlides<true, 0, 8>(top, enemies, s);
                break;
        }
    } while (top == bottom);
    node.genCursor = piece;
    node.pendingTop = top - 1;
    return top[-1];
}

void PushCandidate(SearchNode& node, Move move) {
    const Square from = FromSquareOf(move);
    const int toByte = ToByteOf(move);
    // 1. The mover must be ours.
    const PieceNode* mover = Board[from];
    if (mover->colour != node.side) return;
    // 2. Under-promotions are never taken from memory (nor anything off the board).
    if (toByte < 0 || !IsOnBoard(toByte)) return;
    const Square to = toByte;
    // 3. No capture of our own pieces.
    const PieceNode* target = Board[to];
    if (target->colour == node.side) return;
    // 4. The move must promise more than the futility margin.
    if (mover->squareTable[to] - mover->squareTable[from] + target->score <= node.futilityMargin) return;
    // 5. It must be a move this piece can make here.
    if (!MoveFitsPiece(node, mover, target, from, to)) return;
    // 6. Take it.
    node.Push(move);
}

void PushCaptureOn(SearchNode& node, Square square) {
    if (square == NoSquare) return;
    const Square attacker = FindAttacker(square, &node.sideInfo->head);
    if (attacker != NoSquare) node.Push(PlainMove(attacker, square));
}

void PushPawnCaptureOn(SearchNode& node, Square square) {
    if (square == NoSquare) return;
    const int pawnCode = node.side == White ? WhitePawnCode : BlackPawnCode;
    const Square behind = square - 16 * node.side;
    if (Board[behind - 1]->code == pawnCode) {
        node.Push(PlainMove(behind - 1, square));
    } else if (Board[behind + 1]->code == pawnCode) {
        node.Push(PlainMove(behind + 1, square));
    } else {
        const Move reply = node.sideInfo->squareMoves[square];
        if (FromSquareOf(reply) != NoSquare) PushCandidate(node, reply);
    }
}

}  // namespace vigil
