#include "board/incremental.h"

#include <initializer_list>

#include "board/board.h"

namespace vigil {

namespace {


constexpr int DoubledPawnStep = 16;

// Isolation penalty of the pawns on `file`: one pawn, or a group.
int32_t IsolationOf(BoardContext& cx, int side, int file) {
    const SideInfo* info = cx.board.SideInfoOf(side);
    int s = SideIndex(side);
    return info->pawnsOnFile[file] == 1 ? cx.board.IsolatedPawnPenalty[s][file] : cx.board.IsolatedGroupPenalty[s][file];
}

// Sum of the isolation penalties of the neighbouring files whose pawns have
// no other neighbour than `file`.
int32_t NeighbourIsolation(BoardContext& cx, int side, int file) {
    const SideInfo* info = cx.board.SideInfoOf(side);
    int32_t sum = 0;
    if (info->pawnsOnFile[file - 1] != 0 && info->pawnsOnFile[file - 2] == 0) sum += IsolationOf(cx, side, file - 1);
    if (info->pawnsOnFile[file + 1] != 0 && info->pawnsOnFile[file + 2] == 0) sum += IsolationOf(cx, side, file + 1);
    return sum;
}

bool HasNoNeighbours(BoardContext& cx, int side, int file) {
    const SideInfo* info = cx.board.SideInfoOf(side);
    return info->pawnsOnFile[file - 1] == 0 && info->pawnsOnFile[file + 1] == 0;
}

}  // namespace

int32_t RescoreRook(BoardContext& cx, PieceNode* rook) {
    int32_t old = rook->score;
    int file = rook->square & 7;
    int32_t score = rook->kind->currentValue + rook->squareTable[rook->square];
    const SideInfo* own = cx.board.SideInfoOf(rook->colour);
    if (own->pawnsOnFile[file] == 0)
        score += own->opponent->pawnsOnFile[file] != 0 ? cx.board.HalfOpenFileBonus : cx.board.OpenFileBonus;
    rook->score = score;
    return score - old;
}

namespace {

// What rescoring a node that only ever holds a rook changes, from white's
// view, when a pawn count on `file` changed.
int32_t RookChangeOnFile(BoardContext& cx, PieceNode& rook, int file) {
    if ((rook.square & 15) != file) return 0;
    const int32_t delta = RescoreRook(cx, &rook);
    return rook.colour > 0 ? delta : -delta;
}

}  // namespace

int32_t RescoreRooksOnFile(BoardContext& cx, int file) {
    // The nodes that only ever hold rooks, two per colour, each at a place
    // of its own in the pool: written out, so that each is a fixed offset
    // into the context.
    PieceNode* const pool = cx.board.NodePool;
    int32_t change = RookChangeOnFile(cx, pool[29], file);
    change += RookChangeOnFile(cx, pool[30], file);
    change += RookChangeOnFile(cx, pool[2], file);
    change += RookChangeOnFile(cx, pool[3], file);
    return change;
}

int32_t ShiftPawnValue(BoardContext& cx, int side, int direction) {
    int32_t step = direction > 0 ? 5 : -5;
    cx.board.WhitePawnKind()->currentValue += step;
    cx.board.BlackPawnKind()->currentValue += step;
    // The change counts exactly the pawns whose score was stepped: a pawn
    // that is promoting right now still carries the pawn copy and is stepped
    // with the others, although its kind's onBoard no longer counts it.
    int32_t whiteMinusBlack = 0;
    for (int colour : {White, Black})
        for (PieceNode* node : cx.board.PiecesOf(colour))
            if (node->type == PawnType) {
                node->score += step;
                whiteMinusBlack += colour;
            }
    int32_t change = whiteMinusBlack * step;
    return side > 0 ? change : -change;
}

int32_t PawnEntersFile(BoardContext& cx, int side, int file) {
    // 1. A pawn arriving with no neighbours is isolated itself.
    int32_t result = HasNoNeighbours(cx, side, file) ? -cx.board.IsolatedPawnPenalty[SideIndex(side)][file] : 0;
    // 2. Joining own pawns on the file: a doubled-pawn step, no rook changes.
    if (cx.board.SideInfoOf(side)->pawnsOnFile[file]++ != 0) return result - DoubledPawnStep;
    // 3. Neighbouring pawns that were isolated are no longer.
    result += NeighbourIsolation(cx, side, file);
    // 4. Rooks on this file lose their open-file bonus.
    int32_t rooks = RescoreRooksOnFile(cx, file);
    return result + (side > 0 ? rooks : -rooks);
}

int32_t PawnLeavesFile(BoardContext& cx, int side, int file) {
    // 1. A leaving isolated pawn takes its penalty with it.
    int32_t result = HasNoNeighbours(cx, side, file) ? cx.board.IsolatedPawnPenalty[SideIndex(side)][file] : 0;
    // 2. Own pawns remain on the file: the doubled-pawn step comes back.
    if (--cx.board.SideInfoOf(side)->pawnsOnFile[file] != 0) return result + DoubledPawnStep;
    // 3. Neighbouring pawns that had only this file as neighbour become isolated.
    result -= NeighbourIsolation(cx, side, file);
    // 4. Rooks on this file gain their open-file bonus.
    int32_t rooks = RescoreRooksOnFile(cx, file);
    return result + (side > 0 ? rooks : -rooks);
}

}  // namespace vigil
