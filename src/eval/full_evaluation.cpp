#include "eval/full_evaluation.h"

#include <algorithm>
#include <cstring>

#include "board/board.h"
#include "eval/eval_state.h"
#include "board/incremental.h"
#include "eval/passes.h"

namespace vigil {

namespace {

constexpr int32_t KnightValue = 191;
constexpr int32_t BishopValue = 205;
constexpr int32_t RookValue = 306;
constexpr int32_t EndgameRookValue = 314;
constexpr int32_t QueenValue = 606;
constexpr int32_t EndgameQueenValue = 627;
constexpr int32_t MiddlegamePawnValue = 52;
constexpr int32_t EndgamePawnValue = 63;
// Pawns count this much in the endgame material balance.
constexpr int32_t BalancePawn = 63;
// Below this much material (or without enemy queen and rook) an active king
// needs no shelter; from it on, lines through pieces are scored.
constexpr int32_t ShelterMaterial = 620;
// Two bishops as the only pieces on the board.
constexpr int32_t TwoBishopsMaterial = 410;
constexpr int32_t BareKingPenalty = 42;
constexpr int32_t LonePawnDiscount = 45;
constexpr int32_t DoubledPawnPenalty = 8;

int CountOf(int type, int colour) { return KindOf(type, colour)->onBoard; }
bool HasQueen(int colour) { return CountOf(QueenType, colour) > 0; }
bool HasRook(int colour) { return CountOf(RookType, colour) > 0; }
int MinorCount(int colour) { return CountOf(KnightType, colour) + CountOf(BishopType, colour); }

// The other side cannot mount a mating attack: no queen, or no rook and at
// most one minor piece.
bool KingMayBeActive(int enemy) { return !HasQueen(enemy) || (!HasRook(enemy) && MinorCount(enemy) <= 1); }

// Step 2 of FullEvaluation: rook pressure and isolated-pawn penalties per side and file.
void BuildFileTables(int32_t material) {
    int32_t base = (material > 0 && material < MiddlegameMaterial) ? 0 : 5;
    for (int colour : {White, Black}) {
        int own = SideIndex(colour);
        const SideInfo* info = SideInfoOf(colour);
        bool ownRooks = HasRook(colour);
        bool enemyRooks = HasRook(-colour);
        for (int file = 0; file < 8; ++file) {
            Eval.RookPressure[own][file] = base + (info->pawnsOnFile[file] == 0 && ownRooks ? 6 : 0);
            bool exposed = info->opponent->pawnsOnFile[file] == 0 && enemyRooks;
            Brd.IsolatedPawnPenalty[own][file] = static_cast<int16_t>(exposed ? 9 : 3);
            Brd.IsolatedGroupPenalty[own][file] = static_cast<int16_t>(exposed ? 34 : 22);
        }
    }
}

// Step 3 of FullEvaluation: phase flags, kind values and the default passed-pawn table.
void SetValuesAndPhase(bool middlegame) {
    Eval.WhiteKingActive = Eval.BlackKingActive = Eval.BothKingsActive = false;
    Eval.QueensOn = HasQueen(White) || HasQueen(Black);
    for (int colour : {White, Black}) {
        KindOf(KnightType, colour)->currentValue = KnightValue;
        KindOf(BishopType, colour)->currentValue = BishopValue;
        KindOf(RookType, colour)->currentValue = middlegame ? RookValue : EndgameRookValue;
        KindOf(QueenType, colour)->currentValue = middlegame ? QueenValue : EndgameQueenValue;
    }
    int32_t pawnValue = (middlegame && Eval.QueensOn ? MiddlegamePawnValue : EndgamePawnValue) +
                        PawnCountBonus(CountOf(PawnType, White) - CountOf(PawnType, Black));
    WhitePawnKind->currentValue = pawnValue;
    BlackPawnKind->currentValue = pawnValue;
    Eval.PassedPawnTable = NormalPassedTable;
}

// Step 4 of FullEvaluation: square colour of a side's only bishop. The bishop is looked up in
// the list, so that a bishop standing on a pawn's node (a promotion or a
// third bishop at set-up) is found as well.
int32_t SingleBishopColour(int colour) {
    if (CountOf(BishopType, colour) != 1) return NoBishopColour;
    for (PieceNode* node : PiecesOf(colour))
        if (node->type == BishopType) return (RankOf(node->square) + FileOf(node->square)) & 1;
    assert(false && "bishop count without a bishop in the list");
    return NoBishopColour;
}

// What the endgame classification needs to know about the material.
struct Census {
    int whitePieces = 0;  // kings included, pawns not
    int blackPieces = 0;
    int32_t sum = 0;      // white minus black baseValue of the pieces
    int32_t fileSum = 0;  // files of all pawns
    int whitePawns = 0;
    int blackPawns = 0;
};

Census TakeCensus() {
    Census census;
    for (int colour : {White, Black}) {
        for (PieceNode* node : PiecesOf(colour)) {
            if (node->type == PawnType) {
                census.fileSum += FileOf(node->square);
                (colour > 0 ? census.whitePawns : census.blackPawns) += 1;
            } else {
                (colour > 0 ? census.whitePieces : census.blackPieces) += 1;
                census.sum += colour * node->baseValue;
            }
        }
    }
    return census;
}

int CeilDiv(int numerator, int denominator) { return (numerator + denominator - 1) / denominator; }

// Step 5 of ClassifyEndgame: a side ahead by about a minor piece with at most one pawn, or
// opposite bishops alone. Returns the change of the total.
int32_t MinorMarginTerms(const Census& census, int32_t material) {
    int32_t change = 0;
    if (census.whitePawns < 2 && census.sum > 20 && census.sum < 255) {
        if (census.whitePawns > 0) Eval.Balance -= BalancePawn;
        else Eval.WhiteKingWeight = Eval.BlackKingWeight = 0;
        if (Eval.Balance > 0) {
            int32_t excess = (4 * Eval.Balance) / 5;
            change -= excess;
            if (excess > 12) WhitePawnKind->currentValue += excess - 22;
        }
    } else if (census.blackPawns < 2 && census.sum < -20 && census.sum > -255) {
        if (census.blackPawns > 0) Eval.Balance += BalancePawn;
        else Eval.WhiteKingWeight = Eval.BlackKingWeight = 0;
        if (Eval.Balance < 0) {
            int32_t excess = (4 * -Eval.Balance) / 5;
            change += excess;
            if (excess > 12) BlackPawnKind->currentValue += excess - 22;
        }
    } else if (Eval.Balance != 0 && material == TwoBishopsMaterial &&
               ((Eval.WhiteBishopColour == 0 && Eval.BlackBishopColour == 1) ||
                (Eval.WhiteBishopColour == 1 && Eval.BlackBishopColour == 0))) {
        Eval.PassedPawnTable = FlatPassedTable;
    }
    return change;
}

// Step 6 of ClassifyEndgame: a lone pawn against a minor piece with the material about level.
void LonePawnAgainstMinor(const Census& census) {
    if (census.whitePawns > 1 || census.blackPawns > 1) return;
    bool nearlyLevel = census.sum > -LonePawnDiscount && census.sum < LonePawnDiscount;
    if (census.whitePawns == 1 && MinorCount(Black) > 0 && nearlyLevel) {
        WhitePawnKind->currentValue -= LonePawnDiscount;
        Eval.PassedPawnTable = FlatPassedTable;
    }
    if (census.blackPawns == 1 && MinorCount(White) > 0 && nearlyLevel) {
        BlackPawnKind->currentValue -= LonePawnDiscount;
        Eval.PassedPawnTable = FlatPassedTable;
    }
}

// Step 7 of ClassifyEndgame: where the king tables pull to.
void SetKingTargets(const Census& census) {
    int pawns = census.whitePawns + census.blackPawns;
    if (pawns == 0) {
        if (census.sum > 20) {
            Eval.BlackKingWeight = 8;
            Eval.WhiteKingTarget = KingNodeOf(Black)->square;
        } else if (census.sum < -20) {
            Eval.WhiteKingWeight = 8;
            Eval.BlackKingTarget = KingNodeOf(White)->square;
        }
        return;
    }
    Square centre = CeilDiv(census.fileSum, pawns) + 16 * std::min(7, CeilDiv(8 * census.whitePawns, pawns));
    if (Eval.WhiteKingActive) Eval.WhiteKingTarget = centre < 112 ? centre + 16 : centre;
    if (Eval.BlackKingActive) Eval.BlackKingTarget = centre >= 16 ? centre - 16 : centre;
}

// Step 5 of FullEvaluation: endgame classification. Returns the change of the total.
int32_t ClassifyEndgame(int32_t material) {
    // 1. Which kings may leave their shelter.
    Eval.WhiteKingWeight = Eval.BlackKingWeight = -7;
    if (KingMayBeActive(Black)) {
        Eval.WhiteKingActive = true;
        Eval.WhiteKingWeight = 6;
    }
    if (KingMayBeActive(White)) {
        Eval.BlackKingActive = true;
        Eval.BlackKingWeight = 6;
        Eval.BothKingsActive = Eval.WhiteKingActive;
    }
    // 2. Count the material.
    Census census = TakeCensus();
    // 3. Bare kings and few pieces choose the passed-pawn table.
    if (census.whitePieces == 1 || census.blackPieces == 1) {
        if (material == 0) {
            WhitePawnKind->currentValue += 5;
            BlackPawnKind->currentValue += 5;
        }
        Eval.PassedPawnTable = BareKingPassedTable;
        Eval.WhiteBare = census.whitePieces == 1;
        Eval.BlackBare = census.blackPieces == 1;
    } else if ((!HasQueen(White) || census.whitePieces == 2) && (!HasQueen(Black) || census.blackPieces == 2)) {
        Eval.PassedPawnTable = FewPiecesPassedTable;
    }
    // 4. Material balance.
    Eval.Balance = BalancePawn * (census.whitePawns - census.blackPawns) + census.sum;
    // 5. Minor-piece margins and opposite bishops.
    int32_t change = MinorMarginTerms(census, material);
    // 6. Lone pawn against a minor piece.
    LonePawnAgainstMinor(census);
    // 7. King targets.
    SetKingTargets(census);
    // 8. A bare king.
    if (census.whitePieces == 1) change -= BareKingPenalty;
    if (census.blackPieces == 1) change += BareKingPenalty;
    return change;
}

// Step 6 of FullEvaluation: castling bonus and bishop pairs. Returns the change of the total.
int32_t CastlingAndBishopPairs(bool middlegame) {
    Brd.CastlingBonus = Eval.QueensOn && middlegame ? 23 : 0;
    int32_t pairBonus = middlegame ? 18 : 32;
    int32_t change = 0;
    for (int colour : {White, Black}) {
        if (CountOf(BishopType, colour) != 2) continue;
        KindOf(BishopType, colour)->currentValue = BishopValue + pairBonus;
        change -= colour * pairBonus;
    }
    return change;
}

// The square a king's shelter is judged on when no castling right decides:
// the wing square for a king near a corner of its back two ranks.
Square SettledHome(int colour) {
    Square king = KingNodeOf(colour)->square;
    int relativeRank = colour > 0 ? RankOf(king) : 7 - RankOf(king);
    if (relativeRank > 1) return king;
    Square backRank = colour > 0 ? 0x00 : 0x70;
    if (FileOf(king) >= 5) return backRank + 6;
    if (FileOf(king) <= 2) return backRank + 1;
    return king;
}

Square KingHome(int colour, bool active, bool mayCastleKingSide, int32_t material) {
    if (active && (material < ShelterMaterial || (!HasQueen(-colour) && !HasRook(-colour)))) return NoSquare;
    if (mayCastleKingSide) return colour > 0 ? SqG1 : SqG8;
    return SettledHome(colour);
}

bool HomeSettled(Square home, Square queenWing, Square kingWing) {
    return home == NoSquare || home == queenWing || home == kingWing;
}

// Step 7 of FullEvaluation: king homes and the flag that makes king moves re-evaluate.
void SetKingHomes(int32_t& lineFlags, int32_t material) {
    Eval.WhiteKingHome = KingHome(White, Eval.WhiteKingActive, lineFlags & LineFlag::WhiteKingSide, material);
    Eval.BlackKingHome = KingHome(Black, Eval.BlackKingActive, lineFlags & LineFlag::BlackKingSide, material);
    lineFlags &= ~LineFlag::KingMoveReevaluates;
    bool settled = HomeSettled(Eval.WhiteKingHome, SqB1, SqG1) && HomeSettled(Eval.BlackKingHome, SqB8, SqG8);
    if (Eval.QueensOn && !settled) lineFlags |= LineFlag::KingMoveReevaluates;
}

// Step 8 of FullEvaluation: rebuild every table from the position. Returns the change of the total.
int32_t BuildTables(int32_t lineFlags, int32_t material) {
    std::memset(Brd.SquareTableBlocks, 0, sizeof Brd.SquareTableBlocks);
    AnalysePawns();
    int32_t change = 0;
    // Without pieces the square control is not rebuilt: its BoardFlags keep
    // an earlier position's content, which no pass reads then (outposts need
    // rooks, a shelter needs a home, line targets need material).
    if (material != 0) {
        BuildSquareControl();
        if (material >= ShelterMaterial) change -= ScoreLineTargets();
    }
    change += BuildPieceSquareTables(lineFlags);
    return change;
}

// Doubled and isolated pawn terms of one pawn, as the incremental terms keep them.
int32_t PawnStructureTerm(const PieceNode* pawn) {
    const SideInfo* info = SideInfoOf(pawn->colour);
    int file = FileOf(pawn->square);
    int own = SideIndex(pawn->colour);
    if (info->pawnsOnFile[file - 1] == 0 && info->pawnsOnFile[file + 1] == 0)
        return info->pawnsOnFile[file] == 1 ? -Brd.IsolatedPawnPenalty[own][file] : -(Brd.IsolatedGroupPenalty[own][file] / 2);
    return info->pawnsOnFile[file] > 1 ? -DoubledPawnPenalty : 0;
}

// Step 9 of FullEvaluation: every piece's node score from the new tables, summed from white's view.
int32_t ScorePieces() {
    int32_t total = 0;
    for (int colour : {White, Black}) {
        for (PieceNode* node : PiecesOf(colour)) {
            node->score = node->squareTable[node->square] + node->kind->currentValue;
            int32_t term = node->score;
            if (node->type == RookType) term += RescoreRook(node);
            if (node->type == PawnType) term += PawnStructureTerm(node);
            total += colour * term;
        }
    }
    return total;
}

}  // namespace

int32_t FullEvaluation(int32_t& lineFlags) {
    const int32_t material = Brd.NonPawnMaterial;
    const bool middlegame = material >= MiddlegameMaterial;
    // 1. Contempt, in favour of the engine's colour.
    int32_t total = Brd.EngineColour > 0 ? Eval.Contempt : -Eval.Contempt;
    // 2. Per-file tables.
    BuildFileTables(material);
    // 3. Values and phase flags.
    SetValuesAndPhase(middlegame);
    // 4. Single bishops.
    Eval.WhiteBishopColour = SingleBishopColour(White);
    Eval.BlackBishopColour = SingleBishopColour(Black);
    // 5. Endgame classification, or the middlegame king weights.
    Eval.WhiteKingTarget = Eval.BlackKingTarget = SqE5;
    Eval.WhiteBare = Eval.BlackBare = false;
    Eval.Balance = 0;
    if (middlegame) Eval.WhiteKingWeight = Eval.BlackKingWeight = Eval.QueensOn ? -6 : 0;
    else total += ClassifyEndgame(material);
    // 6. Castling bonus and bishop pairs.
    total += CastlingAndBishopPairs(middlegame);
    // 7. King homes.
    SetKingHomes(lineFlags, material);
    // 8. Tables and the passes that fill them.
    total += BuildTables(lineFlags, material);
    // 9. Node scores and pawn structure.
    return total + ScorePieces();
}

}  // namespace vigil
