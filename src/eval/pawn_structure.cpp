// Pawn structure: the per-file pawn summary, where pawns reach and cover,
// the pawn push and capture tables, and the rook file bonuses.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "board/board.h"
#include "eval/eval_state.h"
#include "board/incremental.h"
#include "eval/passes.h"

namespace vigil {

namespace {

constexpr PawnFileRecord WhiteStart = {7, 0, 0, 7};
constexpr PawnFileRecord BlackStart = {0, 7, 7, 0};
// Material at or below which a pawn outside the enemy king's square is worth more.
constexpr int32_t RaceMaterial = 1493;
constexpr int32_t OutsideSquareBonus = 11;

PawnFileRecords& WhiteFiles(EvalContext& cx) { return cx.eval.PawnFileSummary[SideIndex(White)]; }
PawnFileRecords& BlackFiles(EvalContext& cx) { return cx.eval.PawnFileSummary[SideIndex(Black)]; }

bool IsFile(int file) { return file >= 0 && file <= 7; }

void SetFlag(EvalContext& cx, int colour, Square square, uint8_t bit) {
    if (IsOnBoard(square)) cx.board.SideInfoOf(colour)->squareFlags[square] |= bit;
}
bool HasFlag(EvalContext& cx, int colour, Square square, uint8_t bit) { return (cx.board.SideInfoOf(colour)->squareFlags[square] & bit) != 0; }

void AddToTable(int16_t& entry, int32_t value) { entry = static_cast<int16_t>(entry + value); }

// 1. Start values and cleared tables.
void ResetPawnData(EvalContext& cx) {
    std::fill(std::begin(WhiteFiles(cx).records), std::end(WhiteFiles(cx).records), WhiteStart);
    std::fill(std::begin(BlackFiles(cx).records), std::end(BlackFiles(cx).records), BlackStart);
    for (int colour : {White, Black}) {
        SideInfo* info = cx.board.SideInfoOf(colour);
        std::memset(info->pawnTables, 0, sizeof info->pawnTables);
        std::memset(info->squareFlags, 0, sizeof info->squareFlags);
    }
}

// 2. A white pawn on `square`.
void RecordWhitePawn(EvalContext& cx, Square square) {
    int rank = RankOf(square), file = FileOf(square);
    SetFlag(cx, White, square, SquareFlag::Guarded);
    for (Square attacked : {square + 15, square + 17}) {
        SetFlag(cx, White, attacked, SquareFlag::Guarded);
        SetFlag(cx, Black, attacked, SquareFlag::Covered);
    }
    PawnFileRecord& own = WhiteFiles(cx)[file];
    own.rearRank = std::min(own.rearRank, rank);
    own.frontRank = std::max(own.frontRank, rank);
    own.blockRank = std::max(own.blockRank, rank);
    PawnFileRecord& enemy = BlackFiles(cx)[file];
    enemy.stopRank = std::max(enemy.stopRank, rank);
    enemy.blockRank = std::min(enemy.blockRank, rank);
    for (int neighbour : {file - 1, file + 1}) {
        if (!IsFile(neighbour)) continue;
        PawnFileRecord& beside = BlackFiles(cx)[neighbour];
        beside.stopRank = std::max(beside.stopRank, rank + 1);
        beside.blockRank = std::min(beside.blockRank, rank + 1);
    }
}

// 3. A black pawn on `square`, the mirror.
void RecordBlackPawn(EvalContext& cx, Square square) {
    int rank = RankOf(square), file = FileOf(square);
    SetFlag(cx, Black, square, SquareFlag::Guarded);
    for (Square attacked : {square - 15, square - 17}) {
        SetFlag(cx, Black, attacked, SquareFlag::Guarded);
        SetFlag(cx, White, attacked, SquareFlag::Covered);
    }
    PawnFileRecord& own = BlackFiles(cx)[file];
    own.rearRank = std::max(own.rearRank, rank);
    own.frontRank = std::min(own.frontRank, rank);
    own.blockRank = std::min(own.blockRank, rank);
    PawnFileRecord& enemy = WhiteFiles(cx)[file];
    enemy.stopRank = std::min(enemy.stopRank, rank);
    enemy.blockRank = std::max(enemy.blockRank, rank);
    for (int neighbour : {file - 1, file + 1}) {
        if (!IsFile(neighbour)) continue;
        PawnFileRecord& beside = WhiteFiles(cx)[neighbour];
        beside.stopRank = std::min(beside.stopRank, rank - 1);
        beside.blockRank = std::max(beside.blockRank, rank - 1);
    }
}

// 2-3. Both lists: pawns, and the squares other pieces guard (white's on
// ranks 0-5, black's on ranks 2-7).
void RecordPieces(EvalContext& cx) {
    for (PieceNode* node : cx.board.PiecesOf(White)) {
        if (node->type == PawnType) RecordWhitePawn(cx, node->square);
        else if (RankOf(node->square) < 6) SetFlag(cx, White, node->square, SquareFlag::Guarded);
    }
    for (PieceNode* node : cx.board.PiecesOf(Black)) {
        if (node->type == PawnType) RecordBlackPawn(cx, node->square);
        else if (RankOf(node->square) >= 2) SetFlag(cx, Black, node->square, SquareFlag::Guarded);
    }
}

// The one neighbouring file of `file` for which `test` holds, or -2 when it
// holds for none or both.
template <typename Test>
int OnlyNeighbour(int file, Test test) {
    bool left = test(file - 1), right = test(file + 1);
    if (left == right) return -2;
    return left ? file - 1 : file + 1;
}

// A white pawn group that a neighbouring pawn can support from behind.
void WhiteSupportTerm(EvalContext& cx, int file) {
    const PawnFileRecord& own = WhiteFiles(cx)[file];
    int limit = own.stopRank;
    if (cx.board.SideInfoOf(White)->pawnsOnFile[file] != 0)
        limit = std::min(limit, own.frontRank == 1 ? 4 : own.frontRank + 2);
    if (limit >= 7 || own.rearRank >= limit) return;
    int helper = OnlyNeighbour(file, [&](int g) { return WhiteFiles(cx)[g].rearRank < limit; });
    if (helper != -2) AddPawnFileTerm(cx, White, limit, helper, cx.eval.RookPressure[SideIndex(Black)][file]);
}

// The mirror for black.
void BlackSupportTerm(EvalContext& cx, int file) {
    const PawnFileRecord& own = BlackFiles(cx)[file];
    int limit = own.stopRank;
    if (cx.board.SideInfoOf(Black)->pawnsOnFile[file] != 0)
        limit = std::max(limit, own.frontRank == 6 ? 3 : own.frontRank - 2);
    if (limit <= 0 || own.rearRank <= limit) return;
    int helper = OnlyNeighbour(file, [&](int g) { return BlackFiles(cx)[g].rearRank > limit; });
    if (helper != -2) AddPawnFileTerm(cx, Black, limit, helper, cx.eval.RookPressure[SideIndex(White)][file]);
}

// The single file among file - 1, file, file + 1 for which `ahead` holds, or
// -2 when it holds for none or for more than one.
template <typename Test>
int OnlyStopper(int file, Test ahead) {
    int found = -2, count = 0;
    for (int g = file - 1; g <= file + 1; ++g)
        if (ahead(g)) found = g, ++count;
    return count == 1 ? found : -2;
}

// A white passed-pawn candidate held up by a single black pawn.
void WhiteCandidateTerm(EvalContext& cx, int file) {
    int rank = WhiteFiles(cx)[file].frontRank;
    if (rank == 0) return;
    int32_t value = (cx.eval.PassedPawnTable[rank] * 37) / 64;
    Square king = cx.board.KingNodeOf(Black)->square;
    bool outsideSquare = RankOf(king) < rank || std::abs(FileOf(king) - file) > 7 - rank;
    if (cx.board.NonPawnMaterial <= RaceMaterial && outsideSquare) value += OutsideSquareBonus;
    int stopper = OnlyStopper(file, [&](int g) { return BlackFiles(cx)[g].rearRank > rank; });
    if (stopper == -2) return;
    AddPawnFileTerm(cx, Black, rank, stopper, stopper == file ? -value : value);
}

// The mirror for black.
void BlackCandidateTerm(EvalContext& cx, int file) {
    int rank = BlackFiles(cx)[file].frontRank;
    if (rank == 7) return;
    int32_t value = (cx.eval.PassedPawnTable[7 - rank] * 37) / 64;
    Square king = cx.board.KingNodeOf(White)->square;
    bool outsideSquare = RankOf(king) > rank || std::abs(FileOf(king) - file) > rank;
    if (cx.board.NonPawnMaterial <= RaceMaterial && outsideSquare) value += OutsideSquareBonus;
    int stopper = OnlyStopper(file, [&](int g) { return WhiteFiles(cx)[g].rearRank < rank; });
    if (stopper == -2) return;
    AddPawnFileTerm(cx, White, rank, stopper, stopper == file ? -value : value);
}

// 4-5. The per-file terms and the rook file bonuses.
void ScoreFiles(EvalContext& cx) {
    int openFiles = 0;
    for (int file = 0; file < 8; ++file) {
        if (cx.board.WhiteSide.pawnsOnFile[file] == 0 && cx.board.BlackSide.pawnsOnFile[file] == 0) ++openFiles;
        WhiteSupportTerm(cx, file);
        WhiteCandidateTerm(cx, file);
        BlackSupportTerm(cx, file);
        BlackCandidateTerm(cx, file);
    }
    cx.board.OpenFileBonus = openFiles <= 1 ? 10 : 9;
    cx.board.HalfOpenFileBonus = openFiles <= 1 ? 6 : 7;
}

// Where a colour's pawns can capture, now or after advancing
// through squares the enemy does not guard.
void MarkReach(EvalContext& cx, int colour) {
    const int forward = colour > 0 ? 16 : -16;
    const int firstRank = colour > 0 ? 1 : 6;
    const PieceKind* ownPawn = cx.board.KindOf(PawnType, colour);
    for (int file = 0; file < 8; ++file) {
        int counter = 0;
        for (int step = 0; step < 6; ++step) {
            Square square = MakeSquare(file, firstRank) + step * forward;
            if (HasFlag(cx, -colour, square, SquareFlag::Guarded)) counter = 0;
            if (cx.board.Board[square]->kind == ownPawn) counter = step == 0 ? 3 : 2;
            if (--counter < 0) continue;
            SetFlag(cx, colour, square + forward - 1, SquareFlag::PawnReach);
            SetFlag(cx, colour, square + forward + 1, SquareFlag::PawnReach);
        }
    }
}

// The squares behind a colour's reach, walked from the enemy side
// back toward the colour's own side until an enemy-guarded square.
void MarkCover(EvalContext& cx, int colour) {
    const int backward = colour > 0 ? -16 : 16;
    const int firstRank = colour > 0 ? 7 : 0;
    const PieceKind* enemyPawn = cx.board.KindOf(PawnType, -colour);
    for (int file = 0; file < 8; ++file) {
        bool covering = false;
        for (int step = 0; step < 7; ++step) {
            Square square = MakeSquare(file, firstRank) + step * backward;
            if (HasFlag(cx, -colour, square, SquareFlag::Guarded)) covering = false;
            if (HasFlag(cx, colour, square, SquareFlag::PawnReach)) {
                covering = true;
                SetFlag(cx, colour, square, SquareFlag::Covered);
            } else if (covering || cx.board.Board[square]->kind == enemyPawn) {
                SetFlag(cx, colour, square, SquareFlag::Covered);
            }
        }
    }
}

}  // namespace

void AddPawnFileTerm(EvalContext& cx, int side, int rank, int file, int32_t value) {
    if (!IsFile(file)) return;
    SideInfo* info = cx.board.SideInfoOf(side);
    int first = side > 0 ? rank - 1 : rank + 1;
    int last = side > 0 ? 1 : 6;
    int step = side > 0 ? -1 : 1;
    for (int r = first; side > 0 ? r >= last : r <= last; r += step) {
        Square square = MakeSquare(file, r);
        if (value > 0) AddToTable(info->pawnPushTable(square), value);
        else AddToTable(info->pawnCaptureTable(square), -value);
    }
}

void AnalysePawns(EvalContext& cx) {
    // 1. Start values; tables and flags cleared.
    ResetPawnData(cx);
    // 2-3. Pawns and pieces of both lists.
    RecordPieces(cx);
    // 4-5. Per-file terms and rook file bonuses.
    ScoreFiles(cx);
    // 6. Reach and cover.
    MarkReach(cx, White);
    MarkCover(cx, White);
    MarkReach(cx, Black);
    MarkCover(cx, Black);
}

}  // namespace vigil
