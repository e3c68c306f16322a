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

int CountOf(EvalContext& cx, int type, int colour) { return cx.board.KindOf(type, colour)->onBoard; }
bool HasQueen(EvalContext& cx, int colour) { return CountOf(cx, QueenType, colour) > 0; }
bool HasRook(EvalContext& cx, int colour) { return CountOf(cx, RookType, colour) > 0; }
int MinorCount(EvalContext& cx, int colour) { return CountOf(cx, KnightType, colour) + CountOf(cx, BishopType, colour); }

// The other side cannot mount a mating attack: no queen, or no rook and at
// most one minor piece.
bool KingMayBeActive(EvalContext& cx, int enemy) { return !HasQueen(cx, enemy) || (!HasRook(cx, enemy) && MinorCount(cx, enemy) <= 1); }

// Step 2 of FullEvaluation: rook pressure and isolated-pawn penalties per side and file.
void BuildFileTables(EvalContext& cx, int32_t material) {
    int32_t base = (material > 0 && material < MiddlegameMaterial) ? 0 : 5;
    for (int colour : {White, Black}) {
        int own = SideIndex(colour);
        const SideInfo* info = cx.board.SideInfoOf(colour);
        bool ownRooks = HasRook(cx, colour);
        bool enemyRooks = HasRook(cx, -colour);
        for (int file = 0; file < 8; ++file) {
            cx.eval.RookPressure[own][file] = base + (info->pawnsOnFile[file] == 0 && ownRooks ? 6 : 0);
            bool exposed = info->opponent->pawnsOnFile[file] == 0 && enemyRooks;
            cx.board.IsolatedPawnPenalty[own][file] = static_cast<int16_t>(exposed ? 9 : 3);
            cx.board.IsolatedGroupPenalty[own][file] = static_cast<int16_t>(exposed ? 34 : 22);
        }
    }
}

// Step 3 of FullEvaluation: phase flags, kind values and the default passed-pawn table.
void SetValuesAndPhase(EvalContext& cx, bool middlegame) {
    cx.eval.WhiteKingActive = cx.eval.BlackKingActive = cx.eval.BothKingsActive = false;
    cx.eval.QueensOn = HasQueen(cx, White) || HasQueen(cx, Black);
    for (int colour : {White, Black}) {
        cx.board.KindOf(KnightType, colour)->currentValue = KnightValue;
        cx.board.KindOf(BishopType, colour)->currentValue = BishopValue;
        cx.board.KindOf(RookType, colour)->currentValue = middlegame ? RookValue : EndgameRookValue;
        cx.board.KindOf(QueenType, colour)->currentValue = middlegame ? QueenValue : EndgameQueenValue;
    }
    int32_t pawnValue = (middlegame && cx.eval.QueensOn ? MiddlegamePawnValue : EndgamePawnValue) +
                        PawnCountBonus(CountOf(cx, PawnType, White) - CountOf(cx, PawnType, Black));
    cx.board.WhitePawnKind()->currentValue = pawnValue;
    cx.board.BlackPawnKind()->currentValue = pawnValue;
    cx.eval.PassedPawnTable = NormalPassedTable;
}

// Step 4 of FullEvaluation: square colour of a side's only bishop. The bishop is looked up in
// the list, so that a bishop standing on a pawn's node (a promotion or a
// third bishop at set-up) is found as well.
int32_t SingleBishopColour(EvalContext& cx, int colour) {
    if (CountOf(cx, BishopType, colour) != 1) return NoBishopColour;
    for (PieceNode* node : cx.board.PiecesOf(colour))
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

Census TakeCensus(EvalContext& cx) {
    Census census;
    for (int colour : {White, Black}) {
        for (PieceNode* node : cx.board.PiecesOf(colour)) {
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
int32_t MinorMarginTerms(EvalContext& cx, const Census& census, int32_t material) {
    int32_t change = 0;
    if (census.whitePawns < 2 && census.sum > 20 && census.sum < 255) {
        if (census.whitePawns > 0) cx.eval.Balance -= BalancePawn;
        else cx.eval.WhiteKingWeight = cx.eval.BlackKingWeight = 0;
        if (cx.eval.Balance > 0) {
            int32_t excess = (4 * cx.eval.Balance) / 5;
            change -= excess;
            if (excess > 12) cx.board.WhitePawnKind()->currentValue += excess - 22;
        }
    } else if (census.blackPawns < 2 && census.sum < -20 && census.sum > -255) {
        if (census.blackPawns > 0) cx.eval.Balance += BalancePawn;
        else cx.eval.WhiteKingWeight = cx.eval.BlackKingWeight = 0;
        if (cx.eval.Balance < 0) {
            int32_t excess = (4 * -cx.eval.Balance) / 5;
            change += excess;
            if (excess > 12) cx.board.BlackPawnKind()->currentValue += excess - 22;
        }
    } else if (cx.eval.Balance != 0 && material == TwoBishopsMaterial &&
               ((cx.eval.WhiteBishopColour == 0 && cx.eval.BlackBishopColour == 1) ||
                (cx.eval.WhiteBishopColour == 1 && cx.eval.BlackBishopColour == 0))) {
        cx.eval.PassedPawnTable = FlatPassedTable;
    }
    return change;
}

// Step 6 of ClassifyEndgame: a lone pawn against a minor piece with the material about level.
void LonePawnAgainstMinor(EvalContext& cx, const Census& census) {
    if (census.whitePawns > 1 || census.blackPawns > 1) return;
    bool nearlyLevel = census.sum > -LonePawnDiscount && census.sum < LonePawnDiscount;
    if (census.whitePawns == 1 && MinorCount(cx, Black) > 0 && nearlyLevel) {
        cx.board.WhitePawnKind()->currentValue -= LonePawnDiscount;
        cx.eval.PassedPawnTable = FlatPassedTable;
    }
    if (census.blackPawns == 1 && MinorCount(cx, White) > 0 && nearlyLevel) {
        cx.board.BlackPawnKind()->currentValue -= LonePawnDiscount;
        cx.eval.PassedPawnTable = FlatPassedTable;
    }
}

// Step 7 of ClassifyEndgame: where the king tables pull to.
void SetKingTargets(EvalContext& cx, const Census& census) {
    int pawns = census.whitePawns + census.blackPawns;
    if (pawns == 0) {
        if (census.sum > 20) {
            cx.eval.BlackKingWeight = 8;
            cx.eval.WhiteKingTarget = cx.board.KingNodeOf(Black)->square;
        } else if (census.sum < -20) {
            cx.eval.WhiteKingWeight = 8;
            cx.eval.BlackKingTarget = cx.board.KingNodeOf(White)->square;
        }
        return;
    }
    Square centre = CeilDiv(census.fileSum, pawns) + 16 * std::min(7, CeilDiv(8 * census.whitePawns, pawns));
    if (cx.eval.WhiteKingActive) cx.eval.WhiteKingTarget = centre < 112 ? centre + 16 : centre;
    if (cx.eval.BlackKingActive) cx.eval.BlackKingTarget = centre >= 16 ? centre - 16 : centre;
}

// Step 5 of FullEvaluation: endgame classification. Returns the change of the total.
int32_t ClassifyEndgame(EvalContext& cx, int32_t material) {
    // 1. Which kings may leave their shelter.
    cx.eval.WhiteKingWeight = cx.eval.BlackKingWeight = -7;
    if (KingMayBeActive(cx, Black)) {
        cx.eval.WhiteKingActive = true;
        cx.eval.WhiteKingWeight = 6;
    }
    if (KingMayBeActive(cx, White)) {
        cx.eval.BlackKingActive = true;
        cx.eval.BlackKingWeight = 6;
        cx.eval.BothKingsActive = cx.eval.WhiteKingActive;
    }
    // 2. Count the material.
    Census census = TakeCensus(cx);
    // 3. Bare kings and few pieces choose the passed-pawn table.
    if (census.whitePieces == 1 || census.blackPieces == 1) {
        if (material == 0) {
            cx.board.WhitePawnKind()->currentValue += 5;
            cx.board.BlackPawnKind()->currentValue += 5;
        }
        cx.eval.PassedPawnTable = BareKingPassedTable;
        cx.eval.WhiteBare = census.whitePieces == 1;
        cx.eval.BlackBare = census.blackPieces == 1;
    } else if ((!HasQueen(cx, White) || census.whitePieces == 2) && (!HasQueen(cx, Black) || census.blackPieces == 2)) {
        cx.eval.PassedPawnTable = FewPiecesPassedTable;
    }
    // 4. Material balance.
    cx.eval.Balance = BalancePawn * (census.whitePawns - census.blackPawns) + census.sum;
    // 5. Minor-piece margins and opposite bishops.
    int32_t change = MinorMarginTerms(cx, census, material);
    // 6. Lone pawn against a minor piece.
    LonePawnAgainstMinor(cx, census);
    // 7. King targets.
    SetKingTargets(cx, census);
    // 8. A bare king.
    if (census.whitePieces == 1) change -= BareKingPenalty;
    if (census.blackPieces == 1) change += BareKingPenalty;
    return change;
}

// Step 6 of FullEvaluation: castling bonus and bishop pairs. Returns the change of the total.
int32_t CastlingAndBishopPairs(EvalContext& cx, bool middlegame) {
    cx.board.CastlingBonus = cx.eval.QueensOn && middlegame ? 23 : 0;
    int32_t pairBonus = middlegame ? 18 : 32;
    int32_t change = 0;
    for (int colour : {White, Black}) {
        if (CountOf(cx, BishopType, colour) != 2) continue;
        cx.board.KindOf(BishopType, colour)->currentValue = BishopValue + pairBonus;
        change -= colour * pairBonus;
    }
    return change;
}

// The square a king's shelter is judged on when no castling right decides:
// the wing square for a king near a corner of its back two ranks.
Square SettledHome(EvalContext& cx, int colour) {
    Square king = cx.board.KingNodeOf(colour)->square;
    int relativeRank = colour > 0 ? RankOf(king) : 7 - RankOf(king);
    if (relativeRank > 1) return king;
    Square backRank = colour > 0 ? 0x00 : 0x70;
    if (FileOf(king) >= 5) return backRank + 6;
    if (FileOf(king) <= 2) return backRank + 1;
    return king;
}

Square KingHome(EvalContext& cx, int colour, bool active, bool mayCastleKingSide, int32_t material) {
    if (active && (material < ShelterMaterial || (!HasQueen(cx, -colour) && !HasRook(cx, -colour)))) return NoSquare;
    if (mayCastleKingSide) return colour > 0 ? SqG1 : SqG8;
    return SettledHome(cx, colour);
}

bool HomeSettled(Square home, Square queenWing, Square kingWing) {
    return home == NoSquare || home == queenWing || home == kingWing;
}

// Step 7 of FullEvaluation: king homes and the flag that makes king moves re-evaluate.
void SetKingHomes(EvalContext& cx, int32_t& lineFlags, int32_t material) {
    cx.eval.WhiteKingHome = KingHome(cx, White, cx.eval.WhiteKingActive, lineFlags & LineFlag::WhiteKingSide, material);
    cx.eval.BlackKingHome = KingHome(cx, Black, cx.eval.BlackKingActive, lineFlags & LineFlag::BlackKingSide, material);
    lineFlags &= ~LineFlag::KingMoveReevaluates;
    bool settled = HomeSettled(cx.eval.WhiteKingHome, SqB1, SqG1) && HomeSettled(cx.eval.BlackKingHome, SqB8, SqG8);
    if (cx.eval.QueensOn && !settled) lineFlags |= LineFlag::KingMoveReevaluates;
}

// Step 8 of FullEvaluation: rebuild every table from the position. Returns the change of the total.
int32_t BuildTables(EvalContext& cx, int32_t lineFlags, int32_t material) {
    std::memset(cx.board.SquareTableBlocks, 0, sizeof cx.board.SquareTableBlocks);
    AnalysePawns(cx);
    int32_t change = 0;
    // Without pieces the square control is not rebuilt: its BoardFlags keep
    // an earlier position's content, which no pass reads then (outposts need
    // rooks, a shelter needs a home, line targets need material).
    if (material != 0) {
        BuildSquareControl(cx);
        if (material >= ShelterMaterial) change -= ScoreLineTargets(cx);
    }
    change += BuildPieceSquareTables(cx, lineFlags);
    return change;
}

// Doubled and isolated pawn terms of one pawn, as the incremental terms keep them.
int32_t PawnStructureTerm(EvalContext& cx, const PieceNode* pawn) {
    const SideInfo* info = cx.board.SideInfoOf(pawn->colour);
    int file = FileOf(pawn->square);
    int own = SideIndex(pawn->colour);
    if (info->pawnsOnFile[file - 1] == 0 && info->pawnsOnFile[file + 1] == 0)
        return info->pawnsOnFile[file] == 1 ? -cx.board.IsolatedPawnPenalty[own][file] : -(cx.board.IsolatedGroupPenalty[own][file] / 2);
    return info->pawnsOnFile[file] > 1 ? -DoubledPawnPenalty : 0;
}

// Step 9 of FullEvaluation: every piece's node score from the new tables, summed from white's view.
int32_t ScorePieces(EvalContext& cx) {
    int32_t total = 0;
    for (int colour : {White, Black}) {
        for (PieceNode* node : cx.board.PiecesOf(colour)) {
            node->score = node->squareTable[node->square] + node->kind->currentValue;
            int32_t term = node->score;
            if (node->type == RookType) term += RescoreRook(cx, node);
            if (node->type == PawnType) term += PawnStructureTerm(cx, node);
            total += colour * term;
        }
    }
    return total;
}

}  // namespace

int32_t FullEvaluation(EvalContext& cx, int32_t& lineFlags) {
    const int32_t material = cx.board.NonPawnMaterial;
    const bool middlegame = material >= MiddlegameMaterial;
    // 1. Contempt, in favour of the engine's colour.
    int32_t total = cx.board.EngineColour > 0 ? cx.eval.Contempt : -cx.eval.Contempt;
    // 2. Per-file tables.
    BuildFileTables(cx, material);
    // 3. Values and phase flags.
    SetValuesAndPhase(cx, middlegame);
    // 4. Single bishops.
    cx.eval.WhiteBishopColour = SingleBishopColour(cx, White);
    cx.eval.BlackBishopColour = SingleBishopColour(cx, Black);
    // 5. Endgame classification, or the middlegame king weights.
    cx.eval.WhiteKingTarget = cx.eval.BlackKingTarget = SqE5;
    cx.eval.WhiteBare = cx.eval.BlackBare = false;
    cx.eval.Balance = 0;
    if (middlegame) cx.eval.WhiteKingWeight = cx.eval.BlackKingWeight = cx.eval.QueensOn ? -6 : 0;
    else total += ClassifyEndgame(cx, material);
    // 6. Castling bonus and bishop pairs.
    total += CastlingAndBishopPairs(cx, middlegame);
    // 7. King homes.
    SetKingHomes(cx, lineFlags, material);
    // 8. Tables and the passes that fill them.
    total += BuildTables(cx, lineFlags, material);
    // 9. Node scores and pawn structure.
    return total + ScorePieces(cx);
}

}  // namespace vigil
