#include "board/incremental.h"

#include <initializer_list>

#include "board/board.h"

namespace vigil {

namespace {

// The nodes that only ever hold rooks: two per colour.
PieceNode* const RookOnlyNodes[4] = {&Brd.NodePool[29], &Brd.NodePool[30], &Brd.NodePool[2], &Brd.NodePool[3]};

constexpr int DoubledPawnStep = 16;

// Isolation penalty of the pawns on `file`: one pawn, or a group.
int32_t IsolationOf(int side, int file) {
    const SideInfo* info = SideInfoOf(side);
    int s = SideIndex(side);
    return info->pawnsOnFile[file] == 1 ? Brd.IsolatedPawnPenalty[s][file] : Brd.IsolatedGroupPenalty[s][file];
}

// Sum of the isolation penalties of the neighbouring files whose pawns have
// no other neighbour than `file`.
int32_t NeighbourIsolation(int side, int file) {
    const SideInfo* info = SideInfoOf(side);
    int32_t sum = 0;
    if (info->pawnsOnFile[file - 1] != 0 && info->pawnsOnFile[file - 2] == 0) sum += IsolationOf(side, file - 1);
    if (info->pawnsOnFile[file + 1] != 0 && info->pawnsOnFile[file + 2] == 0) sum += IsolationOf(side, file + 1);
    return sum;
}

bool HasNoNeighbours(int side, int file) {
    const SideInfo* info = SideInfoOf(side);
    return info->pawnsOnFile[file - 1] == 0 && info->pawnsOnFile[file + 1] == 0;
}

}  // namespace

int32_t RescoreRook(PieceNode* rook) {
    int32_t old = rook->score;
    int file = rook->square & 7;
    int32_t score = rook->kind->currentValue + rook->squareTable[rook->square];
    const SideInfo* own = SideInfoOf(rook->colour);
    if (own->pawnsOnFile[file] == 0)
        score += own->opponent->pawnsOnFile[file] != 0 ? Brd.HalfOpenFileBonus : Brd.OpenFileBonus;
    rook->score = score;
    return score - old;
}

int32_t RescoreRooksOnFile(int file) {
    int32_t change = 0;
    for (PieceNode* rook : RookOnlyNodes) {
        if ((rook->square & 15) != file) continue;
        int32_t delta = RescoreRook(rook);
        change += rook->colour > 0 ? delta : -delta;
    }
    return change;
}

int32_t ShiftPawnValue(int side, int direction) {
    int32_t step = direction > 0 ? 5 : -5;
    WhitePawnKind->currentValue += step;
    BlackPawnKind->currentValue += step;
    // The change counts exactly the pawns whose score was stepped: a pawn
    // that is promoting right now still carries the pawn copy and is stepped
    // with the others, although its kind's onBoard no longer counts it.
    int32_t whiteMinusBlack = 0;
    for (int colour : {White, Black})
        for (PieceNode* node : PiecesOf(colour))
            if (node->type == PawnType) {
                node->score += step;
                whiteMinusBlack += colour;
            }
    int32_t change = whiteMinusBlack * step;
    return side > 0 ? change : -change;
}

int32_t PawnEntersFile(int side, int file) {
    // 1. A pawn arriving with no neighbours is isolated itself.
    int32_t result = HasNoNeighbours(side, file) ? -Brd.IsolatedPawnPenalty[SideIndex(side)][file] : 0;
    // 2. Joining own pawns on the file: a doubled-pawn step, no rook changes.
    if (SideInfoOf(side)->pawnsOnFile[file]++ != 0) return result - DoubledPawnStep;
    // 3. Neighbouring pawns that were isolated are no longer.
    result += NeighbourIsolation(side, file);
    // 4. Rooks on this file lose their open-file bonus.
    int32_t rooks = RescoreRooksOnFile(file);
    return result + (side > 0 ? rooks : -rooks);
}

int32_t PawnLeavesFile(int side, int file) {
    // 1. A leaving isolated pawn takes its penalty with it.
    int32_t result = HasNoNeighbours(side, file) ? Brd.IsolatedPawnPenalty[SideIndex(side)][file] : 0;
    // 2. Own pawns remain on the file: the doubled-pawn step comes back.
    if (--SideInfoOf(side)->pawnsOnFile[file] != 0) return result + DoubledPawnStep;
    // 3. Neighbouring pawns that had only this file as neighbour become isolated.
    result -= NeighbourIsolation(side, file);
    // 4. Rooks on this file gain their open-file bonus.
    int32_t rooks = RescoreRooksOnFile(file);
    return result + (side > 0 ? rooks : -rooks);
}

}  // namespace vigil
