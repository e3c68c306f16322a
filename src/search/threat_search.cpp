#include "search/threat_search.h"

#include <algorithm>

#include "board/board.h"
#include "board/make_move.h"
#include "eval/eval_state.h"
#include "eval/evaluate.h"
#include "search/capture_search.h"
#include "search/search.h"
#include "search/search_helpers.h"
#include "search/search_state.h"

namespace vigil {

namespace {

// A null-move reply is a threat only when it beats the static score by more.
constexpr int ThreatMargin = 55;
// A null-move gain at least this large makes a strong threat.
constexpr int StrongThreatGain = 150;

// Grade 0: a cheaper piece attacks a dearer one; 1: a strong threat; 2: any other.
int GradeThreat(SearchContext& cx, const SearchNode& node, const SearchNode& child, int replyScore) {
    if (cx.board.Board[node.threatFrom]->pieceClass < node.threatTarget->pieceClass) return 0;
    if (cx.eval.BothKingsActive || replyScore >= child.staticScore + StrongThreatGain) return 1;
    return 2;
}

bool PawnOf(SearchContext& cx, int colour, Square s) {
    return cx.board.Board[s]->kind == (colour > 0 ? cx.board.WhitePawnKind() : cx.board.BlackPawnKind());
}

bool WhiteSinglePawnDraw(SearchContext& cx, Square p, Square wk, Square bk) {
    // The pawn can capture: no rule applies.
    if (PawnOf(cx, Black, p + 15) || PawnOf(cx, Black, p + 17)) return false;
    const bool bishopOn = cx.board.NonPawnMaterial != 0;
    if (bishopOn) {
        // Only the pawn's own bishop, of the wrong colour, with the defender ahead.
        if (cx.board.WhiteBishopKind()->onBoard == 0) return false;
        const Square b = cx.board.WhiteSide.head.next->next->square;
        if ((b + (b >> 4) + p) & 1) return false;
        if (!(bk >= 0x70 || RankOf(wk) < RankOf(bk))) return false;
    } else {
        // The defending king right in front of the pawn.
        if (bk == p + 16 && bk < 0x70) return true;
        if (bk == p + 32 && bk < 0x70 && cx.board.BlackPawnKind()->onBoard == 0) return true;
    }
    // Rook pawns.
    if (bk - p < 14) return false;
    if (FileOf(p) == 0)
        return FileOf(bk) <= 1 || (!bishopOn && FileOf(bk) == 2 && FileOf(wk) == 0 && wk > p);
    if (FileOf(p) == 7)
        return FileOf(bk) >= 6 || (!bishopOn && FileOf(bk) == 5 && FileOf(wk) == 7 && wk > p);
    return false;
}

bool BlackSinglePawnDraw(SearchContext& cx, Square p, Square wk, Square bk) {
    // The pawn can capture: no rule applies.
    if (PawnOf(cx, White, p - 15) || PawnOf(cx, White, p - 17)) return false;
    const bool bishopOn = cx.board.NonPawnMaterial != 0;
    if (bishopOn) {
        // Only the pawn's own bishop, of the wrong colour, with the defender ahead.
        if (cx.board.BlackBishopKind()->onBoard == 0) return false;
        const Square b = cx.board.BlackSide.head.next->next->square;
        if (((b + (b >> 4) + p) & 1) == 0) return false;
        if (!(wk < 0x10 || RankOf(wk) < RankOf(bk))) return false;
    } else {
        // The defending king right in front of the pawn.
        if (wk == p - 16 && wk >= 16) return true;
        if (wk == p - 32 && wk >= 16 && cx.board.WhitePawnKind()->onBoard == 0) return true;
    }
    // Rook pawns.
    if (p - wk < 14) return false;
    if (FileOf(p) == 0)
        return FileOf(wk) <= 1 || (!bishopOn && FileOf(wk) == 2 && FileOf(bk) == 0 && bk < p);
    if (FileOf(p) == 7)
        return FileOf(wk) >= 6 || (!bishopOn && FileOf(wk) == 5 && FileOf(bk) == 7 && bk < p);
    return false;
}

}  // namespace

void MakeNullMove(SearchContext& cx, SearchNode& node, SearchNode& child) {
    child.lineFlags = node.lineFlags;
    child.nodeFlags = 0;
    child.side = node.otherSide;
    child.otherSide = node.side;
    child.sideInfo = node.sideInfo->opponent;
    child.parent = &node;
    child.ply = node.ply + 1;
    child.genCursor = &child.sideInfo->head;
    child.captured = cx.board.EmptyNode();
    child.pendingTop = child.pending;
    child.reversalRun = 0;
    child.staticScore = cx.board.SideToMoveBonus - node.staticScore;
    if (HasThreat(node))
        child.SetHint(node.threat());
    else
        child.hintTo = static_cast<int8_t>(NoSquare);
    child.SetLastMove(NullMove);
    child.reversibleCount = node.reversibleCount + 1;
    child.savedPieceScore = 0;
    child.check = node.check;
    child.key = node.key ^ SideToMoveKeyBit;
}

void ThreatSearch(SearchContext& cx, SearchNode& node, int floor, int depth) {
    // A decided node has no threat to find.
    if (node.lineFlags & LineFlag::Decided) return;
    // Pass the move.
    SearchNode child;
    child.threatGrade = 0;
    MakeNullMove(cx, node, child);
    Move killers[2] = {NullMove, NullMove};
    Move childKillers[2] = {NullMove, NullMove};
    Move line[LineLength];
    line[0] = NullMove;
    // A reply must beat the opponent's static score by a margin.
    floor = std::max(floor, child.staticScore + ThreatMargin);
    // Search the opponent's best reply.
    int reply;
    if (depth == 0) {
        reply = CaptureSearch(cx, child, MaxScore, floor, killers, childKillers, line);
    } else if (depth >= 2) {
        reply = Search(cx, child, depth, MaxScore, floor, killers, childKillers, line, nullptr);
        ReevaluateLine(cx, child);
    } else {
        child.lineFlags |= LineFlag::NoFrontierEvasion | LineFlag::HintFullCaptures;
        child.lineFlags &= child.sideInfo->lineFlagMask;
        reply = FrontierSearch(cx, child, depth, MaxScore, floor, killers, childKillers, line);
    }
    // No reply above the floor, an under-promotion or castling: no threat.
    const Move threat = line[0];
    if (!IsMove(threat) || ToByteOf(threat) < 0 || IsCastlingMove(threat, cx.board.Board[FromSquareOf(threat)]->type)) {
        node.nodeFlags &= ~NodeFlag::ThreatKnown;
        node.nodeFlags |= NodeFlag::NoThreatFound;
        return;
    }
    // Record the threat and grade it.
    node.SetThreat(threat);
    node.threatTarget = cx.board.Board[node.threatTo];
    node.nodeFlags |= NodeFlag::ThreatKnown;
    node.threatGrade = GradeThreat(cx, node, child, reply);
    if (reply >= MateBound) node.nodeFlags |= NodeFlag::MateThreat;
    if (cx.board.NonPawnMaterial >= MiddlegameMaterial && cx.board.Board[node.threatFrom]->type == PawnType &&
        (node.threatTo < 16 || node.threatTo >= 112))
        node.nodeFlags |= NodeFlag::PromotionThreat;
}

void ReevaluateLine(SearchContext& cx, SearchNode& node) {
    // Nothing to do while the tables match the line.
    if (!cx.search.TablesStale) return;
    cx.search.TablesStale = 0;
    // Climb to the nearest fully evaluated ancestor, taking the moves back.
    SearchNode* path[MaxPly + 2];
    path[0] = &node;
    int i = 0;
    if ((node.nodeFlags & NodeFlag::FullyEvaluated) == 0) {
        while (path[i]->parent != nullptr) {
            if (path[i]->lastMove() != NullMove) UnmakeMove(cx, *path[i]);
            path[i + 1] = path[i]->parent;
            i += 1;
            assert(i < MaxPly + 2);
            if (path[i]->nodeFlags & NodeFlag::FullyEvaluated) break;
        }
    }
    // Rebuild the tables at the anchor.
    SearchNode current;
    CopyWithoutStack(current, *path[i]);
    Evaluate(cx, current);
    // Replay the line; each replayed node keeps its real parent, so the
    //    reversal test looks at the real grandparent.
    SearchNode next;
    for (int j = i - 1; j >= 0; --j) {
        const Move move = path[j]->lastMove();
        if (move == NullMove)
            MakeNullMove(cx, current, next);
        else
            MakeMove(cx, current, move, next);
        CopyWithoutStack(current, next);
        current.parent = path[j]->parent;
    }
    // The node takes the refreshed score.
    node.staticScore = current.staticScore;
    node.savedPieceScore = current.savedPieceScore;
}

void PawnEndingDraws(SearchContext& cx, SearchNode& child) {
    const Square wk = cx.board.KingNodeOf(White)->square;
    const Square bk = cx.board.KingNodeOf(Black)->square;
    if (cx.board.WhitePawnKind()->onBoard == 1 && WhiteSinglePawnDraw(cx, cx.board.WhiteSide.head.next->square, wk, bk))
        child.lineFlags |= LineFlag::WhiteCannotWin;
    if (cx.board.BlackPawnKind()->onBoard == 1 && BlackSinglePawnDraw(cx, cx.board.BlackSide.head.next->square, wk, bk))
        child.lineFlags |= LineFlag::BlackCannotWin;
}

}  // namespace vigil
