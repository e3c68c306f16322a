#include "board/make_move.h"

#include "board/board_check.h"

#include "board/board.h"
#include "board/incremental.h"
#include "board/node_count.h"

namespace vigil {

namespace {

// Every sixth consecutive ply that undoes the same side's previous move ends
// the line as a draw.
constexpr int ReversalLimit = 6;
// From this many reversible plies on, the side to move can no longer win.
constexpr int ReversiblePlyLimit = 100;
// Reversal runs are only counted once this many reversible plies are played.
constexpr int ReversalMinimumPlies = 3;


int32_t CannotWinBitOf(int colour) {
    return colour > 0 ? LineFlag::WhiteCannotWin : LineFlag::BlackCannotWin;
}

// The pending draw adjustment is settled at the first capture or pawn move.
void ApplyDrawAdjustment(BoardContext& cx, SearchNode& child) {
    if ((child.lineFlags & LineFlag::DrawAdjustPending) == 0) return;
    child.lineFlags &= ~LineFlag::DrawAdjustPending;
    if (child.otherSide == cx.board.EngineColour)
        child.staticScore -= cx.board.DrawAdjustment;
    else
        child.staticScore += cx.board.DrawAdjustment;
}

// Moves a rook between two squares on the board, leaving `from` empty.
PieceNode* ShiftRook(BoardContext& cx, Square from, Square to) {
    PieceNode* rook = cx.board.Board[from];
    assert(rook->type == RookType);
    cx.board.Board[to] = rook;
    cx.board.Board[from] = cx.board.EmptyNode();
    rook->square = to;
    cx.board.MoveOccupancy(rook, from, to);
    return rook;
}

// Step 10: a move that captures nothing. Returns false when the move ends
// the line early (the sixth reversal).
bool FinishQuietMove(SearchNode& parent, SearchNode& child, Square from, int toByte, int moverType) {
    // 1. One more reversible ply.
    child.reversibleCount = parent.reversibleCount + 1;
    if (child.reversibleCount < ReversalMinimumPlies) return true;
    // 2a. The hundredth reversible ply: the side to move can no longer win.
    if (child.reversibleCount >= ReversiblePlyLimit && moverType != PawnType)
        child.lineFlags |= CannotWinBitOf(child.side);
    // 2b. A move that undoes the same side's previous move extends the run.
    const SearchNode* grandparent = parent.parent;
    if (grandparent != nullptr && from == grandparent->lastTo && toByte == grandparent->lastFrom) {
        child.reversalRun = parent.reversalRun + 1;
        if (child.reversalRun >= ReversalLimit) {
            child.lineFlags |= LineFlag::Decided;
            child.staticScore = 0;
            return false;
        }
    }
    return true;
}

// Step 11: the move captured `victim` from `victimSquare`. Returns false when
// the king was captured (the line ends).
bool FinishCapture(BoardContext& cx, SearchNode& parent, SearchNode& child, PieceNode* victim, Square victimSquare,
                   Square from, Square to, int moverType) {
    // 1-2. The victim leaves the score and its list; its square moves off the files.
    child.staticScore -= victim->score;
    UnlinkNode(victim);
    cx.board.ToggleOccupancy(victim, victimSquare);
    victim->square += 8;
    victim->kind->onBoard -= 1;
    cx.board.PieceTotal -= 1;
    if (victim->type == PawnType) {
        // 3. A pawn: its file terms and its pawn-table terms go with it.
        child.staticScore += PawnLeavesFile(cx, child.side, victimSquare & 7);
        child.staticScore -= child.sideInfo->pawnPushTable(victimSquare) + child.sideInfo->pawnCaptureTable(victimSquare);
    } else {
        // 4. A piece: the last one leaves a pawn ending, where pawns are worth more.
        cx.board.NonPawnMaterial -= victim->baseValue;
        if (cx.board.NonPawnMaterial == 0) {
            child.nodeFlags |= NodeFlag::PawnEndingBoundary;
            child.staticScore += ShiftPawnValue(cx, child.side, +100);
        }
    }
    // 5. A capturing pawn changes file.
    if (moverType == PawnType) {
        child.staticScore -= PawnEntersFile(cx, parent.side, to & 7);
        child.staticScore -= PawnLeavesFile(cx, parent.side, from & 7);
    }
    // 6. The king is gone: the line is decided.
    if (victim->type == KingType) {
        child.lineFlags |= LineFlag::Decided;
        child.staticScore = -MaxScore;
        return false;
    }
    // 7. A side left without mating material cannot win.
    child.lineFlags |= MatingMaterialFlags(cx);
    // 8-9. The move is irreversible; a pending draw adjustment is settled.
    child.reversibleCount = 0;
    ApplyDrawAdjustment(cx, child);
    return true;
}

// Step 12, pawn that reaches its last rank: the node takes the new kind.
void Promote(BoardContext& cx, SearchNode& parent, SearchNode& child, PieceNode* mover, int toByte, Square to) {
    cx.board.ToggleKindOccupancy(mover, to);
    mover->kind->onBoard -= 1;
    mover->kind = PromotionKindOf(cx, toByte, mover->colour);
    child.nodeFlags |= NodeFlag::Special;
    if (cx.board.NonPawnMaterial == 0) {
        child.nodeFlags |= NodeFlag::PawnEndingBoundary;
        child.staticScore += ShiftPawnValue(cx, child.side, -100);
    }
    mover->kind->onBoard += 1;
    mover->RefreshCopy();
    cx.board.ToggleKindOccupancy(mover, to);
    int32_t promotedScore = mover->squareTable[to] + mover->currentValue;
    child.staticScore += mover->score - promotedScore;
    mover->score = promotedScore;
    cx.board.NonPawnMaterial += mover->baseValue;
    child.staticScore -= PawnLeavesFile(cx, parent.side, to & 7);
}

// Step 12 for a pawn.
void FinishPawnMove(BoardContext& cx, SearchNode& parent, SearchNode& child, PieceNode* mover, Square from, Square to, int toByte) {
    if (to >= 0x10 && to < 0x70) {
        // 1. A double step makes en passant possible (whether or not a pawn can use it).
        if (to - from == 32 * parent.side) {
            child.nodeFlags |= NodeFlag::EnPassant;
            child.epSquare = to - 16 * parent.side;
        }
    } else {
        // 2. Promotion.
        Promote(cx, parent, child, mover, toByte, to);
    }
    // 3. A quiet pawn move changes its push term.
    if (child.captured == cx.board.EmptyNode())
        child.staticScore += parent.sideInfo->pawnPushTable(from) - parent.sideInfo->pawnPushTable(to);
    // 4. Pawn moves are irreversible.
    child.reversibleCount = 0;
    ApplyDrawAdjustment(cx, child);
}

// Step 12 for a king: castling brings the rook along; any king move ends the
// mover's castling rights.
void FinishKingMove(BoardContext& cx, SearchNode& child, Square from, Square to) {
    PieceNode* rook = nullptr;
    if (to - from == 2)
        rook = ShiftRook(cx, to + 1, to - 1);
    else if (to - from == -2)
        rook = ShiftRook(cx, to - 2, to + 1);
    if (rook != nullptr) {
        child.nodeFlags |= NodeFlag::Special;
        child.staticScore -= RescoreRook(cx, rook) + cx.board.CastlingBonus;
    }
    if (child.side == Black)
        child.lineFlags &= ~(LineFlag::WhiteKingSide | LineFlag::WhiteQueenSide);
    else
        child.lineFlags &= ~(LineFlag::BlackKingSide | LineFlag::BlackQueenSide);
}


// Puts back a castling rook and restores its score.
void UncastleRook(BoardContext& cx, Square from, Square to) {
    PieceNode* rook = ShiftRook(cx, from, to);
    RescoreRook(cx, rook);
}

// Turns a promoted piece back into a pawn.
void Unpromote(BoardContext& cx, SearchNode& child, PieceNode* mover, Square to) {
    cx.board.ToggleKindOccupancy(mover, mover->square);
    mover->kind->onBoard -= 1;
    cx.board.NonPawnMaterial -= mover->baseValue;
    mover->kind = cx.board.KindOf(PawnType, mover->colour);
    mover->kind->onBoard += 1;
    mover->RefreshCopy();
    cx.board.ToggleKindOccupancy(mover, mover->square);
    if (cx.board.NonPawnMaterial == 0) ShiftPawnValue(cx, White, +100);
    PawnEntersFile(cx, child.otherSide, to & 7);
}

// Adjusts a pawn count and rescores the rooks of the file when it becomes or
// stops being pawnless.
void AddPawnOnFile(BoardContext& cx, SideInfo* side, int file) {
    if (side->pawnsOnFile[file]++ == 0) RescoreRooksOnFile(cx, file);
}
void RemovePawnFromFile(BoardContext& cx, SideInfo* side, int file) {
    if (--side->pawnsOnFile[file] == 0) RescoreRooksOnFile(cx, file);
}

// Puts a captured piece back in its list and counts it again.
void Uncapture(BoardContext& cx, SearchNode& child, PieceNode* victim, PieceNode* mover, Square from, Square to) {
    // 1. Back in the list and on its square.
    RelinkNode(victim);
    victim->square -= 8;
    cx.board.ToggleOccupancy(victim, victim->square);
    victim->kind->onBoard += 1;
    cx.board.PieceTotal += 1;
    // 2-3. Its pawn file or its material.
    if (victim->type == PawnType) {
        AddPawnOnFile(cx, child.sideInfo, to & 7);
    } else {
        if (cx.board.NonPawnMaterial == 0) ShiftPawnValue(cx, White, -100);
        cx.board.NonPawnMaterial += victim->baseValue;
    }
    // 4. A capturing pawn goes back to its own file.
    if (mover->type == PawnType) {
        SideInfo* own = child.sideInfo->opponent;
        AddPawnOnFile(cx, own, from & 7);
        RemovePawnFromFile(cx, own, to & 7);
    }
}

// Debug builds check the whole board model whenever a move has been made or
// taken back, on every path out of MakeMove and UnmakeMove. A child in which
// a king was captured is exempt: its material count is knowingly off (the
// king's value left it) until the move is taken back.
struct BoardCheckOnExit {
#ifndef NDEBUG
    BoardContext& cx;
    const SearchNode* child = nullptr;
    ~BoardCheckOnExit() {
        if (child != nullptr && child->captured->type == KingType) return;
        assert(BoardIsOk(cx).empty());
    }
#endif
};

// Debug builds check that the incremental key equals one computed from
// scratch for the child's placement and side to move.
struct KeyCheckOnExit {
#ifndef NDEBUG
    BoardContext& cx;
    const SearchNode& node;
    ~KeyCheckOnExit() {
        [[maybe_unused]] HashKey expected = ComputeHashKey(cx, node.side);
        assert(node.key == expected.key && node.check == expected.check);
    }
#endif
};

}  // namespace

PieceKind* PromotionKindOf(BoardContext& cx, int toByte, int colour) {
    if (toByte >= 0) return cx.board.KindOf(QueenType, colour);
    if (toByte >= -16) return cx.board.BlackRookKind();
    if (toByte >= -32) return cx.board.BlackBishopKind();
    if (toByte >= -48) return cx.board.BlackKnightKind();
    if (toByte >= -96) return cx.board.WhiteKnightKind();
    if (toByte >= -112) return cx.board.WhiteBishopKind();
    return cx.board.WhiteRookKind();
}

void MakeMove(BoardContext& cx, SearchNode& parent, Move move, SearchNode& child) {
#ifndef NDEBUG
    BoardCheckOnExit check{cx, &child};
#endif
    // 1. Squares of the move.
    const Square from = FromSquareOf(move);
    const int toByte = ToByteOf(move);
    const Square to = DecodeToSquare(toByte);
    // 2. Count the node.
    CountNode(cx.board);
    // 3. The child inherits the line and passes the move to the other side.
    child.nodeFlags = 0;
    child.lineFlags = parent.lineFlags;
    child.side = parent.otherSide;
    child.otherSide = parent.side;
    child.sideInfo = parent.sideInfo->opponent;
    child.parent = &parent;
    child.ply = parent.ply + 1;
    // 4. Move the piece on the board.
    PieceNode* mover = cx.board.Board[from];
    const int moverType = mover->type;
    cx.board.Board[from] = cx.board.EmptyNode();
    child.captured = cx.board.Board[to];
    cx.board.Board[to] = mover;
    mover->square = to;
    cx.board.MoveOccupancy(mover, from, to);
    // 5. Fresh generation state.
    child.genCursor = &child.sideInfo->head;
    child.reversalRun = 0;
    child.pendingTop = child.pending;
    // 6-7. The mover's new score, and the child's score from the other side.
    child.savedPieceScore = mover->score;
    const int32_t movedScore = mover->squareTable[to] + mover->kind->currentValue;
    mover->score = movedScore;
    child.staticScore = cx.board.SideToMoveBonus - parent.staticScore - movedScore + child.savedPieceScore;
    // 8. No hint yet; remember the move as played.
    child.hintTo = static_cast<int8_t>(NoSquare);
    child.SetLastMove(move);
    // 9. En passant: the victim stands behind the to-square.
    Square victimSquare = to;
    if ((parent.nodeFlags & NodeFlag::EnPassant) && to == parent.epSquare && moverType == PawnType) {
        victimSquare = to + 16 * child.side;
        child.captured = cx.board.Board[victimSquare];
        cx.board.Board[victimSquare] = cx.board.EmptyNode();
        child.nodeFlags |= NodeFlag::Special;
    }
    // 10-11. Quiet move or capture; both may end the line here.
    if (child.captured == cx.board.EmptyNode()) {
        if (!FinishQuietMove(parent, child, from, toByte, moverType)) return;
    } else {
        if (!FinishCapture(cx, parent, child, child.captured, victimSquare, from, to, moverType)) return;
    }
    // 12. What the moving piece's type adds.
    switch (moverType) {
        case PawnType: FinishPawnMove(cx, parent, child, mover, from, to, toByte); break;
        case RookType: child.staticScore -= RescoreRook(cx, mover); break;
        case KingType: FinishKingMove(cx, child, from, to); break;
        default: break;  // knight, bishop, queen, or nothing moved by NullMove
    }
}

void UnmakeMove(BoardContext& cx, SearchNode& child) {
#ifndef NDEBUG
    BoardCheckOnExit check{cx};
#endif
    // 1. Squares of the move.
    const Square from = child.lastFrom;
    const Square to = DecodeToSquare(child.lastTo);
    // 2. The mover goes back; whatever it captured on `to` returns.
    PieceNode* mover = cx.board.Board[to];
    cx.board.Board[from] = mover;
    cx.board.Board[to] = child.captured;
    mover->square = from;
    cx.board.MoveOccupancy(mover, to, from);
    // 3. Special moves.
    if (child.nodeFlags & NodeFlag::Special) {
        if (mover->type == PawnType) {
            // En passant: the victim stood behind the to-square.
            cx.board.Board[to] = cx.board.EmptyNode();
            cx.board.Board[to + 16 * child.side] = child.captured;
        } else if (mover->type == KingType) {
            if (to - from == 2)
                UncastleRook(cx, to - 1, to + 1);
            else
                UncastleRook(cx, to + 1, to - 2);
        } else {
            Unpromote(cx, child, mover, to);
        }
    }
    // 4. The captured piece comes back.
    if (child.captured != cx.board.EmptyNode()) Uncapture(cx, child, child.captured, mover, from, to);
    // 5. The mover's score.
    mover->score = child.savedPieceScore;
}

void UpdateHashKey(BoardContext& cx, SearchNode& child) {
#ifndef NDEBUG
    KeyCheckOnExit check{cx, child};
#endif
    const SearchNode& parent = *child.parent;
    const Square from = child.lastFrom;
    const Square to = DecodeToSquare(child.lastTo);
    const PieceNode* mover = cx.board.Board[to];
    // 1-3. The mover's two squares and the side to move.
    child.key = parent.key;
    child.check = parent.check;
    XorKey(child, mover->keyTable[from]);
    XorKey(child, mover->keyTable[to]);
    child.key ^= SideToMoveKeyBit;
    // 4. The captured piece, as if it stood on the to-square.
    const PieceNode* captured = child.captured;
    if (captured != cx.board.EmptyNode()) XorKey(child, captured->keyTable[to]);
    // 5. Special moves.
    if ((child.nodeFlags & NodeFlag::Special) == 0) return;
    if (mover->type == PawnType) {
        // En passant: move the victim's entry from the to-square to its own square.
        XorKey(child, captured->keyTable[to - 16 * child.otherSide]);
        XorKey(child, captured->keyTable[to]);
    } else if (mover->type == KingType) {
        const KeyEntry* rookKeys = cx.board.KindOf(RookType, child.otherSide)->keyTable;
        if ((to & 7) == 6) {
            XorKey(child, rookKeys[to + 1]);
            XorKey(child, rookKeys[to - 1]);
        } else {
            XorKey(child, rookKeys[to - 2]);
            XorKey(child, rookKeys[to + 1]);
        }
    } else {
        // Promotion: the from-square entry belongs to the pawn, not the new piece.
        XorKey(child, mover->keyTable[from]);
        XorKey(child, cx.board.KindOf(PawnType, child.otherSide)->keyTable[from]);
    }
}

void UpdateCastlingRights(BoardContext& cx, SearchNode& node) {
    if (node.lineFlags & (LineFlag::WhiteKingSide | LineFlag::WhiteQueenSide)) {
        if (cx.board.Board[SqA1]->kind != cx.board.WhiteRookKind()) node.lineFlags &= ~LineFlag::WhiteQueenSide;
        if (cx.board.Board[SqH1]->kind != cx.board.WhiteRookKind()) node.lineFlags &= ~LineFlag::WhiteKingSide;
    }
    if (node.lineFlags & (LineFlag::BlackKingSide | LineFlag::BlackQueenSide)) {
        if (cx.board.Board[SqA8]->kind != cx.board.BlackRookKind()) node.lineFlags &= ~LineFlag::BlackQueenSide;
        if (cx.board.Board[SqH8]->kind != cx.board.BlackRookKind()) node.lineFlags &= ~LineFlag::BlackKingSide;
    }
}

}  // namespace vigil
