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

PawnFileRecords& WhiteFiles() { return Eval.PawnFileSummary[SideIndex(White)]; }
PawnFileRecords& BlackFiles() { return Eval.PawnFileSummary[SideIndex(Black)]; }

bool IsFile(int file) { return file >= 0 && file <= 7; }

void SetFlag(int colour, Square square, uint8_t bit) {
    if (IsOnBoard(square)) SideInfoOf(colour)->squareFlags[square] |= bit;
}
bool HasFlag(int colour, Square square, uint8_t bit) { return (SideInfoOf(colour)->squareFlags[square] & bit) != 0; }

void AddToTable(int16_t& entry, int32_t value) { entry = static_cast<int16_t>(entry + value); }

// 1. Start values and cleared tables.
void ResetPawnData() {
    std::fill(std::begin(WhiteFiles().records), std::end(WhiteFiles().records), WhiteStart);
    std::fill(std::begin(BlackFiles().records), std::end(BlackFiles().records), BlackStart);
    for (int colour : {White, Black}) {
        SideInfo* info = SideInfoOf(colour);
        std::memset(info->pawnTables, 0, sizeof info->pawnTables);
        std::memset(info->squareFlags, 0, sizeof info->squareFlags);
    }
}

// 2. A white pawn on `square`.
void RecordWhitePawn(Square square) {
    int rank = RankOf(square), file = FileOf(square);
    SetFlag(White, square, SquareFlag::Guarded);
    for (Square attacked : {square + 15, square + 17}) {
        SetFlag(White, attacked, SquareFlag::Guarded);
        SetFlag(Black, attacked, SquareFlag::Covered);
    }
    PawnFileRecord& own = WhiteFiles()[file];
    own.rearRank = std::min(own.rearRank, rank);
    own.frontRank = std::max(own.frontRank, rank);
    own.blockRank = std::max(own.blockRank, rank);
    PawnFileRecord& enemy = BlackFiles()[file];
    enemy.stopRank = std::max(enemy.stopRank, rank);
    enemy.blockRank = std::min(enemy.blockRank, rank);
    for (int neighbour : {file - 1, file + 1}) {
        if (!IsFile(neighbour)) continue;
        PawnFileRecord& beside = BlackFiles()[neighbour];
        beside.stopRank = std::max(beside.stopRank, rank + 1);
        beside.blockRank = std::min(beside.blockRank, rank + 1);
    }
}

// 3. A black pawn on `square`, the mirror.
void RecordBlackPawn(Square square) {
    int rank = RankOf(square), file = FileOf(square);
    SetFlag(Black, square, SquareFlag::Guarded);
    for (Square attacked : {square - 15, square - 17}) {
        SetFlag(Black, attacked, SquareFlag::Guarded);
        SetFlag(White, attacked, SquareFlag::Covered);
    }
    PawnFileRecord& own = BlackFiles()[file];
    own.rearRank = std::max(own.rearRank, rank);
    own.frontRank = std::min(own.frontRank, rank);
    own.blockRank = std::min(own.blockRank, rank);
    PawnFileRecord& enemy = WhiteFiles()[file];
    enemy.stopRank = std::min(enemy.stopRank, rank);
    enemy.blockRank = std::max(enemy.blockRank, rank);
    for (int neighbour : {file - 1, file + 1}) {
        if (!IsFile(neighbour)) continue;
        PawnFileRecord& beside = WhiteFiles()[neighbour];
        beside.stopRank = std::min(beside.stopRank, rank - 1);
        beside.blockRank = std::max(beside.blockRank, rank - 1);
    }
}

// 2-3. Both lists: pawns, and the squares other pieces guard (white's on
// ranks 0-5, black's on ranks 2-7).
void RecordPieces() {
    for (PieceNode* node : PiecesOf(White)) {
        if (node->type == PawnType) RecordWhitePawn(node->square);
        else if (RankOf(node->square) < 6) SetFlag(White, node->square, SquareFlag::Guarded);
    }
    for (PieceNode* node : PiecesOf(Black)) {
        if (node->type == PawnType) RecordBlackPawn(node->square);
        else if (RankOf(node->square) >= 2) SetFlag(Black, node->square, SquareFlag::Guarded);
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
void WhiteSupportTerm(int file) {
    const PawnFileRecord& own = WhiteFiles()[file];
    int limit = own.stopRank;
    if (SideInfoOf(White)->pawnsOnFile[file] != 0)
        limit = std::min(limit, own.frontRank == 1 ? 4 : own.frontRank + 2);
    if (limit >= 7 || own.rearRank >= limit) return;
    int helper = OnlyNeighbour(file, [&](int g) { return WhiteFiles()[g].rearRank < limit; });
    if (helper != -2) AddPawnFileTerm(White, limit, helper, Eval.RookPressure[SideIndex(Black)][file]);
}

// The mirror for black.
void BlackSupportTerm(int file) {
    const PawnFileRecord& own = BlackFiles()[file];
    int limit = own.stopRank;
    if (SideInfoOf(Black)->pawnsOnFile[file] != 0)
        limit = std::max(limit, own.frontRank == 6 ? 3 : own.frontRank - 2);
    if (limit <= 0 || own.rearRank <= limit) return;
    int helper = OnlyNeighbour(file, [&](int g) { return BlackFiles()[g].rearRank > limit; });
    if (helper != -2) AddPawnFileTerm(Black, limit, helper, Eval.RookPressure[SideIndex(White)][file]);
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
void WhiteCandidateTerm(int file) {
    int rank = WhiteFiles()[file].frontRank;
    if (rank == 0) return;
    int32_t value = (Eval.PassedPawnTable[rank] * 37) / 64;
    Square king = KingNodeOf(Black)->square;
    bool outsideSquare = RankOf(king) < rank || std::abs(FileOf(king) - file) > 7 - rank;
    if (Brd.NonPawnMaterial <= RaceMaterial && outsideSquare) value += OutsideSquareBonus;
    int stopper = OnlyStopper(file, [&](int g) { return BlackFiles()[g].rearRank > rank; });
    if (stopper == -2) return;
    AddPawnFileTerm(Black, rank, stopper, stopper == file ? -value : value);
}

// The mirror for black.
void BlackCandidateTerm(int file) {
    int rank = BlackFiles()[file].frontRank;
    if (rank == 7) return;
    int32_t value = (Eval.PassedPawnTable[7 - rank] * 37) / 64;
    Square king = KingNodeOf(White)->square;
    bool outsideSquare = RankOf(king) > rank || std::abs(FileOf(king) - file) > rank;
    if (Brd.NonPawnMaterial <= RaceMaterial && outsideSquare) value += OutsideSquareBonus;
    int stopper = OnlyStopper(file, [&](int g) { return WhiteFiles()[g].rearRank < rank; });
    if (stopper == -2) return;
    AddPawnFileTerm(White, rank, stopper, stopper == file ? -value : value);
}

// 4-5. The per-file terms and the rook file bonuses.
void ScoreFiles() {
    int openFiles = 0;
    for (int file = 0; file < 8; ++file) {
        if (Brd.WhiteSide.pawnsOnFile[file] == 0 && Brd.BlackSide.pawnsOnFile[file] == 0) ++openFiles;
        WhiteSupportTerm(file);
        WhiteCandidateTerm(file);
        BlackSupportTerm(file);
        BlackCandidateTerm(file);
    }
    Brd.OpenFileBonus = openFiles <= 1 ? 10 : 9;
    Brd.HalfOpenFileBonus = openFiles <= 1 ? 6 : 7;
}

// Where a colour's pawns can capture, now or after advancing
// through squares the enemy does not guard.
void MarkReach(int colour) {
    const int forward = colour > 0 ? 16 : -16;
    const int firstRank = colour > 0 ? 1 : 6;
    const PieceKind* ownPawn = KindOf(PawnType, colour);
    for (int file = 0; file < 8; ++file) {
        int counter = 0;
        for (int step = 0; step < 6; ++step) {
            Square square = MakeSquare(file, firstRank) + step * forward;
            if (HasFlag(-colour, square, SquareFlag::Guarded)) counter = 0;
            if (Board[square]->kind == ownPawn) counter = step == 0 ? 3 : 2;
            if (--counter < 0) continue;
            SetFlag(colour, square + forward - 1, SquareFlag::PawnReach);
            SetFlag(colour, square + forward + 1, SquareFlag::PawnReach);
        }
    }
}

// The squares behind a colour's reach, walked from the enemy side
// back toward the colour's own side until an enemy-guarded square.
void MarkCover(int colour) {
    const int backward = colour > 0 ? -16 : 16;
    const int firstRank = colour > 0 ? 7 : 0;
    const PieceKind* enemyPawn = KindOf(PawnType, -colour);
    for (int file = 0; file < 8; ++file) {
        bool covering = false;
        for (int step = 0; step < 7; ++step) {
            Square square = MakeSquare(file, firstRank) + step * backward;
            if (HasFlag(-colour, square, SquareFlag::Guarded)) covering = false;
            if (HasFlag(colour, square, SquareFlag::PawnReach)) {
                covering = true;
                SetFlag(colour, square, SquareFlag::Covered);
            } else if (covering || Board[square]->kind == enemyPawn) {
                SetFlag(colour, square, SquareFlag::Covered);
            }
        }
    }
}

}  // namespace

void AddPawnFileTerm(int side, int rank, int file, int32_t value) {
    if (!IsFile(file)) return;
    SideInfo* info = SideInfoOf(side);
    int first = side > 0 ? rank - 1 : rank + 1;
    int last = side > 0 ? 1 : 6;
    int step = side > 0 ? -1 : 1;
    for (int r = first; side > 0 ? r >= last : r <= last; r += step) {
        Square square = MakeSquare(file, r);
        if (value > 0) AddToTable(info->pawnPushTable(square), value);
        else AddToTable(info->pawnCaptureTable(square), -value);
    }
}

void AnalysePawns() {
    // 1. Start values; tables and flags cleared.
    ResetPawnData();
    // 2-3. Pawns and pieces of both lists.
    RecordPieces();
    // 4-5. Per-file terms and rook file bonuses.
    ScoreFiles();
    // 6. Reach and cover.
    MarkReach(White);
    MarkCover(White);
    MarkReach(Black);
    MarkCover(Black);
}

}  // namespace vigil
