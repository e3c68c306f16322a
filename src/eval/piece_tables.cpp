// Piece-square table construction: one loop over the 64 squares that adds
// the position's knowledge (king placement, passed pawns and the race
// against them, blockades, outposts, rooks on the seventh and behind
// passers, centre pawns, boxed rooks, pressure on the king's home) to the
// tables, and the passes after it (kings near pawns, trapped pieces, pawn
// storms, castling).
#include <algorithm>
#include <initializer_list>
#include <cstdlib>

#include "board/board.h"
#include "board/geometry.h"
#include "eval/eval_state.h"
#include "board/incremental.h"
#include "eval/passes.h"
#include "eval/table_terms.h"

namespace vigil {

namespace {

// Facts that stay fixed for the whole construction.
struct TableContext {
    bool middlegame;
    BoxedRookRange whiteKingSide, whiteQueenSide, blackKingSide, blackQueenSide;
    bool whiteCanCastle, blackCanCastle;
};

const PawnFileRecord& WhiteFile(EvalContext& cx, int file) { return cx.eval.PawnFileSummary[SideIndex(White)][file]; }
const PawnFileRecord& BlackFile(EvalContext& cx, int file) { return cx.eval.PawnFileSummary[SideIndex(Black)][file]; }

int32_t PassedValue(EvalContext& cx, int rankFromOwnSide) { return cx.eval.PassedPawnTable[rankFromOwnSide]; }

bool HasRooks(EvalContext& cx, int colour) { return cx.board.KindOf(RookType, colour)->onBoard > 0; }
int PawnCount(EvalContext& cx, int colour) { return cx.board.KindOf(PawnType, colour)->onBoard; }

bool InBoxedRange(Square s, BoxedRookRange kingSide, BoxedRookRange queenSide) {
    return (kingSide.low <= s && s < kingSide.high) || (queenSide.high < s && s <= queenSide.low);
}

// Both wings of a colour; empty ranges when the colour has no rooks.
void FindBoxedRanges(EvalContext& cx, int colour, BoxedRookRange& kingSide, BoxedRookRange& queenSide) {
    const Square kingSquare = colour > 0 ? SqE1 : SqE8;
    kingSide = queenSide = {kingSquare, kingSquare};
    if (!HasRooks(cx, colour)) return;
    kingSide = FindBoxedRook(cx, colour > 0 ? SqH1 : SqH8, kingSquare, colour);
    queenSide = FindBoxedRook(cx, colour > 0 ? SqA1 : SqA8, kingSquare, colour);
}

// Adds `value` to the own pawn table on the support squares `lower` (the
// lower file) and `upper`: both when neither holds an own pawn, the one that
// holds one, and `lower` when both do.
void AddToSupportSquares(EvalContext& cx, int colour, Square lower, Square upper, int32_t value) {
    const bool lowerPawn = HasPawnOf(cx, colour, lower);
    const bool upperPawn = HasPawnOf(cx, colour, upper);
    if (lowerPawn || !upperPawn) AddTableTerm(cx, PawnType, colour, lower, value);
    if (!lowerPawn) AddTableTerm(cx, PawnType, colour, upper, value);
}

// The kings pull toward (or away from) their targets.
void ScoreKingPlacement(EvalContext& cx, Square s, const TableContext& context) {
    AddTableTerm(cx, KingType, White, s, Closeness(s - cx.eval.WhiteKingTarget) * cx.eval.WhiteKingWeight);
    AddTableTerm(cx, KingType, Black, s, Closeness(s - cx.eval.BlackKingTarget) * cx.eval.BlackKingWeight);
    const int rank = RankOf(s);
    if (context.middlegame && rank >= 2 && rank <= 5) {
        AddTableTerm(cx, KingType, White, s, 2 * std::min(cx.eval.WhiteKingWeight, -5));
        AddTableTerm(cx, KingType, Black, s, 2 * std::min(cx.eval.BlackKingWeight, -5));
    }
}

// For one colour's back rank: pieces that box in the own rook, and the
// enemy pawn that promotes here valued as the queen it becomes (a copy of the
// queen entry as it stands now).
void ScoreBackRank(EvalContext& cx, Square s, int colour, const TableContext& context) {
    const BoxedRookRange& kingSide = colour > 0 ? context.whiteKingSide : context.blackKingSide;
    const BoxedRookRange& queenSide = colour > 0 ? context.whiteQueenSide : context.blackQueenSide;
    if (HasRooks(cx, colour) && InBoxedRange(s, kingSide, queenSide)) {
        const int32_t penalty = context.middlegame ? 10 : 20;
        AddTableTerm(cx, KnightType, colour, s, -penalty);
        AddTableTerm(cx, BishopType, colour, s, -penalty);
        AddTableTerm(cx, QueenType, colour, s, -penalty);
        const bool canCastle = colour > 0 ? context.whiteCanCastle : context.blackCanCastle;
        if (!canCastle) AddTableTerm(cx, KingType, colour, s, context.middlegame ? -29 : -58);
    }
    const int enemy = -colour;
    PieceTableEntry(cx, PawnType, enemy, s) =
        static_cast<int16_t>(PieceTableEntry(cx, QueenType, enemy, s) + cx.board.KindOf(QueenType, enemy)->currentValue);
}

// Advance, single-bishop colour, seventh rank.
void ScorePawnAdvance(EvalContext& cx, Square s, const TableContext& context) {
    const int rank = RankOf(s);
    AddTableTerm(cx, PawnType, White, s, (9 * rank - 9) / 4);
    AddTableTerm(cx, PawnType, Black, s, (9 * (6 - rank)) / 4);

    const int colour = (rank + FileOf(s)) & 1;
    const int32_t bishopPenalty = context.middlegame ? -1 : -4;
    if (cx.eval.WhiteBishopColour != NoBishopColour && colour == cx.eval.WhiteBishopColour)
        AddTableTerm(cx, PawnType, White, s, bishopPenalty);
    if (cx.eval.BlackBishopColour != NoBishopColour && colour == cx.eval.BlackBishopColour)
        AddTableTerm(cx, PawnType, Black, s, bishopPenalty);

    if (rank == 1 && (context.middlegame || PawnCount(cx, White) >= 3)) AddTableTerm(cx, RookType, Black, s, 15);
    if (rank == 6 && (context.middlegame || PawnCount(cx, Black) >= 3)) AddTableTerm(cx, RookType, White, s, 15);
}

// The race of the enemy king against a passed pawn of `colour` on `pawn`:
// the enemy king gains ahead of the pawn inside its square and loses outside,
// the own king gains ahead of it.
void ScoreKingRace(EvalContext& cx, Square pawn, int colour, int32_t blockValue) {
    const int rank = RankOf(pawn);
    const int file = FileOf(pawn);
    const int enemy = -colour;
    const int reach = colour > 0 ? 7 - rank : rank;
    const bool enemyBare = colour > 0 ? cx.eval.BlackBare : cx.eval.WhiteBare;
    const bool ownBare = colour > 0 ? cx.eval.WhiteBare : cx.eval.BlackBare;
    // The balance seen from the pawn's side, for a lone pawn a little ahead.
    const int32_t lead = colour * cx.eval.Balance;
    const bool lonePawnLead = PawnCount(cx, colour) == 1 && lead > 20 && lead < 155;
    for (Square t = 0; t <= 0x77; ++t) {
        if (!IsOnBoard(t)) continue;
        const int rankGap = (RankOf(t) - rank) * colour;
        const int fileGap = std::abs(FileOf(t) - file);
        if (rankGap >= 0 && fileGap <= reach) {
            if (rankGap > 0 && fileGap <= 1) {
                AddTableTerm(cx, KingType, enemy, t, enemyBare ? 15 : blockValue);
                AddTableTerm(cx, KingType, colour, t, ownBare ? 28 : 18);
                if (lonePawnLead) AddTableTerm(cx, KingType, enemy, t, std::min(lead, 58));
            }
        } else {
            AddTableTerm(cx, KingType, enemy, t, enemyBare ? (cx.board.NonPawnMaterial == 0 ? -34 : -12) : -10);
        }
    }
}

// A square that is passed for `colour`.
void ScorePassedSquare(EvalContext& cx, Square s, int colour, const TableContext& context) {
    const int rank = RankOf(s);
    const int ownRank = colour > 0 ? rank : 7 - rank;
    const PawnFileRecord& record = cx.eval.PawnFileSummary[SideIndex(colour)][FileOf(s)];
    const bool passed = colour > 0 ? record.blockRank <= rank : record.blockRank >= rank;
    if (!passed) return;

    const int32_t value = PassedValue(cx, ownRank);
    AddTableTerm(cx, PawnType, colour, s, value);
    if (ownRank >= 3) cx.board.SideInfoOf(colour)->squareFlags[s] |= SquareFlag::PassedAdvanced;
    const int32_t blockValue = value * 13 / 64;
    const Square ahead = s + 16 * colour;
    if ((cx.board.SideInfoOf(colour)->squareFlags[ahead] & SquareFlag::PawnReach) && cx.board.NonPawnMaterial != 0)
        AddTableTerm(cx, PawnType, colour, s, value / 4);

    if (HasPawnOf(cx, colour, s)) {
        if (!context.middlegame && cx.eval.PassedPawnTable != FlatPassedTable) ScoreKingRace(cx, s, colour, blockValue);
        if (ownRank >= 3) AddPieceTerm(cx, -colour, ahead, blockValue);
    } else if (ownRank >= 3 && ownRank <= 6 && cx.board.Board[ahead]->colour == -colour) {
        AddTableTerm(cx, PawnType, colour, s, -blockValue);
    }
}

// Blockaders in front of enemy pawns and outposts.
void ScoreBlockadesAndOutposts(EvalContext& cx, Square s) {
    const int rank = RankOf(s);
    const int file = FileOf(s);
    const uint16_t flags = cx.eval.BoardFlags[s];
    const uint8_t whiteFlags = cx.board.WhiteSide.squareFlags[s];
    const uint8_t blackFlags = cx.board.BlackSide.squareFlags[s];

    // 6. White blockader in front of a black pawn its pawns cannot chase.
    if (rank >= 3 && rank <= 5 && HasBlackPawn(cx, s + 16) && !(blackFlags & SquareFlag::PawnReach)) {
        AddTableTerm(cx, KnightType, White, s, 10);
        AddTableTerm(cx, BishopType, White, s, 16);
    }
    // 7. Black outpost.
    if (rank <= 4 && !(whiteFlags & SquareFlag::PawnReach) && HasRooks(cx, White) &&
        (flags & BoardFlag::BlackPawnAttacks)) {
        AddTableTerm(cx, KnightType, Black, s, 6);
        if (!(file <= 1 && HasBlackPawn(cx, s + 17)) && !(file >= 6 && HasBlackPawn(cx, s + 15)))
            AddTableTerm(cx, BishopType, Black, s, 11);
    }
    // 8. Black blockader.
    if (rank >= 2 && rank <= 4 && HasWhitePawn(cx, s - 16) && !(whiteFlags & SquareFlag::PawnReach)) {
        AddTableTerm(cx, KnightType, Black, s, 10);
        AddTableTerm(cx, BishopType, Black, s, 16);
    }
    // 9. White outpost.
    if (rank >= 3 && !(blackFlags & SquareFlag::PawnReach) && HasRooks(cx, Black) &&
        (flags & BoardFlag::WhitePawnAttacks)) {
        AddTableTerm(cx, KnightType, White, s, 6);
        if (!(file <= 1 && HasWhitePawn(cx, s - 15)) && !(file >= 6 && HasWhitePawn(cx, s - 17)))
            AddTableTerm(cx, BishopType, White, s, 11);
    }
}

// For one colour (endgame): a rook behind the colour's lone passed
// pawn on this file gains, own pieces in front of it lose.
void ScorePassedPawnFile(EvalContext& cx, Square s, int colour) {
    const int rank = RankOf(s);
    const int file = FileOf(s);
    const PawnFileRecord& record = cx.eval.PawnFileSummary[SideIndex(colour)][file];
    const int rear = record.rearRank;
    const bool lonePasser = colour > 0 ? rear < 7 && rear >= record.blockRank : rear > 0 && rear <= record.blockRank;
    if (!lonePasser) return;
    const bool behind = colour > 0 ? rank < rear : rank > rear;
    const Square inFront = MakeSquare(file, rear + colour);
    if (behind && cx.board.Board[inFront] == cx.board.EmptyNode() && cx.board.SideInfoOf(-colour)->pawnsOnFile[file] == 0) {
        AddTableTerm(cx, RookType, colour, s, 4);
        return;
    }
    const bool ahead = colour > 0 ? rank > record.frontRank : rank < record.frontRank;
    if (!ahead) return;
    const int32_t penalty = PassedValue(cx, colour > 0 ? record.frontRank : 7 - record.frontRank) * 29 / 64;
    AddTableTerm(cx, KingType, colour, s, -penalty);
    AddPieceTerm(cx, colour, s, -penalty);
}

// The centre squares in the middlegame.
void ScoreCentre(EvalContext& cx, Square s) {
    if (!IsMiddlegame(cx.board) || !IsCentreSquare(s)) return;
    AddTableTerm(cx, KnightType, White, s, 4);
    AddTableTerm(cx, KnightType, Black, s, 4);
    if (!cx.eval.QueensOn) return;
    const int rank = RankOf(s);
    const int file = FileOf(s);
    if (WhiteFile(cx, file).frontRank <= rank) {
        AddTableTerm(cx, PawnType, White, s, 9);
        if (rank == 4 && !HasWhitePawn(cx, s) && HasWhitePawn(cx, s - 16)) AddToSupportSquares(cx, White, s - 17, s - 15, 5);
    }
    if (BlackFile(cx, file).frontRank >= rank) {
        AddTableTerm(cx, PawnType, Black, s, 9);
        if (rank == 3 && !HasBlackPawn(cx, s) && HasBlackPawn(cx, s + 16)) AddToSupportSquares(cx, Black, s + 15, s + 17, 5);
    }
}

// The squares around a settled king home: shelter terms, and the
// enemy's pieces are drawn toward it.
void ScoreKingHome(EvalContext& cx, Square s, int colour) {
    const Square home = colour > 0 ? cx.eval.WhiteKingHome : cx.eval.BlackKingHome;
    const bool active = colour > 0 ? cx.eval.WhiteKingActive : cx.eval.BlackKingActive;
    if (home == NoSquare || active || KingDistance(s - home) > 2) return;
    if (colour > 0)
        WhiteKingShelter(cx, s);
    else
        BlackKingShelter(cx, s);
    if (cx.eval.QueensOn) AddPieceTerm(cx, -colour, s, 30);
}

// The loop body for one square, steps in order: the promotion-rank pawn
// entries of step 2 copy the queen entry before steps 4 and 6 add to it.
void BuildSquare(EvalContext& cx, Square s, const TableContext& context) {
    const int rank = RankOf(s);
    ScoreKingPlacement(cx, s, context);
    if (rank == 0) ScoreBackRank(cx, s, White, context);
    if (rank == 7) ScoreBackRank(cx, s, Black, context);
    if (rank >= 1 && rank <= 6) {
        ScorePawnAdvance(cx, s, context);
        ScorePassedSquare(cx, s, White, context);
        ScorePassedSquare(cx, s, Black, context);
    }
    ScoreBlockadesAndOutposts(cx, s);
    if (!context.middlegame) {
        ScorePassedPawnFile(cx, s, White);
        ScorePassedPawnFile(cx, s, Black);
    }
    ScoreCentre(cx, s);
    ScoreKingHome(cx, s, White);
    ScoreKingHome(cx, s, Black);
}

// After the loop, endgame: kings are drawn to pawns that the pawns' own side
// does not cover, and toward escorting far-advanced passed pawns.
void DrawKingsToPawns(EvalContext& cx) {
    if (IsMiddlegame(cx.board) || PawnCount(cx, White) + PawnCount(cx, Black) == 0) return;
    for (int colour : {White, Black}) {
        for (PieceNode* node : cx.board.PiecesOf(colour)) {
            if (node->type != PawnType) continue;
            const Square s = node->square;
            const uint8_t flags = cx.board.SideInfoOf(colour)->squareFlags[s];
            const int ownRank = colour > 0 ? RankOf(s) : 7 - RankOf(s);
            const int32_t escort = PassedValue(cx, ownRank) * 14 / 64;
            for (int i = 0; i < 8; ++i) {
                const Square t = s + Directions[i];
                if (!IsOnBoard(t)) continue;
                if (!(flags & SquareFlag::Covered)) AddTableTerm(cx, KingType, -colour, t, 26);
                if (flags & SquareFlag::PassedAdvanced) AddTableTerm(cx, KingType, colour, t, escort);
            }
        }
    }
}

// After the loop: pawns on the three files around the enemy king's home
// storm forward when the kings stand on opposite wings.
void ScorePawnStorm(EvalContext& cx) {
    if (!cx.eval.QueensOn || cx.eval.WhiteKingHome == NoSquare || cx.eval.BlackKingHome == NoSquare || cx.eval.WhiteKingActive || cx.eval.BlackKingActive)
        return;
    if (std::abs(FileOf(cx.eval.WhiteKingHome) - FileOf(cx.eval.BlackKingHome)) <= 3) return;
    for (int colour : {White, Black}) {
        const int enemyFile = FileOf(colour > 0 ? cx.eval.BlackKingHome : cx.eval.WhiteKingHome);
        for (int file = std::max(0, enemyFile - 1); file <= std::min(7, enemyFile + 1); ++file) {
            const int front = cx.eval.PawnFileSummary[SideIndex(colour)][file].frontRank;
            for (int rank = 1; rank <= 6; ++rank) {
                const bool atOrBeyondFront = colour > 0 ? rank >= front : rank <= front;
                if (atOrBeyondFront) AddTableTerm(cx, PawnType, colour, MakeSquare(file, rank), -9);
            }
        }
    }
}

// After the loop: a king that may still castle is valued on its start square
// as if it stood on its home; a king at home on its back rank that can no
// longer castle has castled, and gains the castling bonus in the total.
int32_t ScoreCastling(EvalContext& cx, const TableContext& context) {
    int32_t total = 0;
    if (cx.eval.WhiteKingHome != NoSquare && !cx.eval.WhiteKingActive && cx.eval.QueensOn) {
        if (context.whiteCanCastle)
            AddTableTerm(cx, KingType, White, SqE1,
                         (Closeness(cx.eval.WhiteKingHome - SqE5) - Closeness(SqE1 - SqE5)) * cx.eval.WhiteKingWeight);
        else if (RankOf(cx.eval.WhiteKingHome) == 0)
            total += cx.board.CastlingBonus;
    }
    // Black's terms do not ask for queens: without queens either the king
    // weights are 0 (middlegame) or the black king is active (endgame), and
    // the castling bonus is 0, so both ways give the same tables and total.
    if (cx.eval.BlackKingHome != NoSquare && !cx.eval.BlackKingActive) {
        if (context.blackCanCastle)
            AddTableTerm(cx, KingType, Black, SqE8,
                         (Closeness(cx.eval.BlackKingHome - SqE5) - Closeness(SqE8 - SqE5)) * cx.eval.BlackKingWeight);
        else if (RankOf(cx.eval.BlackKingHome) == 7)
            total -= cx.board.CastlingBonus;
    }
    return total;
}

}  // namespace

BoxedRookRange FindBoxedRook(EvalContext& cx, Square corner, Square kingSquare, int colour) {
    BoxedRookRange range{kingSquare, kingSquare};
    const int step = corner < kingSquare ? 1 : -1;
    for (Square s = corner; s != kingSquare; s += step) {
        const PieceNode* node = cx.board.Board[s];
        if (node->type != RookType || node->colour != colour) continue;
        // A rook with a file free of own pawns is not boxed in.
        if (cx.board.SideInfoOf(colour)->pawnsOnFile[FileOf(s)] == 0) return {kingSquare, kingSquare};
        range.high = s;
    }
    return range;
}

int32_t BuildPieceSquareTables(EvalContext& cx, int32_t lineFlags) {
    TableContext context{};
    context.middlegame = IsMiddlegame(cx.board);
    context.whiteCanCastle = (lineFlags & (LineFlag::WhiteKingSide | LineFlag::WhiteQueenSide)) != 0;
    context.blackCanCastle = (lineFlags & (LineFlag::BlackKingSide | LineFlag::BlackQueenSide)) != 0;
    FindBoxedRanges(cx, White, context.whiteKingSide, context.whiteQueenSide);
    FindBoxedRanges(cx, Black, context.blackKingSide, context.blackQueenSide);

    for (Square s = 0; s <= 0x77; ++s)
        if (IsOnBoard(s)) BuildSquare(cx, s, context);

    DrawKingsToPawns(cx);
    PenaliseTrappedPieces(cx);
    ScorePawnStorm(cx);
    return ScoreCastling(cx, context);
}

}  // namespace vigil
