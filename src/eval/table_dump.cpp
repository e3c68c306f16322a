/*
 * Flattens the evaluation's state into labelled lines of decimal numbers. The entry point at the
 * end passes one string first through the board model's dump, then through the evaluation state's,
 * and both append with the same line writer. The context is only read, so the values are those
 * left by whatever ran before. Labels repeat for kinds, nodes, sides and pawn files, so a line's
 * position tells which one it describes.
 */
#include "eval/table_dump.h"

#include <cstddef>
#include <initializer_list>

namespace vigil {

namespace {

// One line: the name, then every value.
template <class T>
void AppendLine(std::string& out, const char* name, const T* values, std::size_t count) {
    out += name;
    out += ':';
    for (std::size_t i = 0; i < count; ++i) {
        out += ' ';
        // The cast gives every element type the same overload, so narrow integers come out as
        // numbers: an int16_t of -35 is written as " -35".
        out += std::to_string(static_cast<long long>(values[i]));
    }
    out += '\n';
}

void AppendBoardTables(std::string& out, const BoardState& board) {
    // Reads 768 entries in one run from the first, so the blocks must be contiguous.
    AppendLine(out, "square tables", &board.SquareTableBlocks[0][0], 6 * 128);
    // 120 entries reach square 0x77 (119), the last one on the board.
    AppendLine(out, "empty square table", board.EmptySquareTable, 120);
    for (const PieceKind& kind : board.KindByCode) {
        const int32_t values[2] = {kind.currentValue, kind.onBoard};
        AppendLine(out, "kind value and count", values, 2);
    }
    // Goes in pool order and skips no node, so the same pieces held in different nodes give
    // different text.
    for (const PieceNode& node : board.NodePool) {
        const int32_t values[3] = {node.square, node.score, node.currentValue};
        AppendLine(out, "node square, score and value", values, 3);
    }
    const int32_t outputs[8] = {board.NonPawnMaterial, board.PieceTotal,     board.EngineColour,
                                board.SideToMoveBonus, board.DrawAdjustment, board.CastlingBonus,
                                board.OpenFileBonus,   board.HalfOpenFileBonus};
    AppendLine(out, "material and outputs", outputs, 8);
    AppendLine(out, "isolated pawn penalty", &board.IsolatedPawnPenalty[0][0], 16);
    AppendLine(out, "isolated group penalty", &board.IsolatedGroupPenalty[0][0], 16);
    // White comes first; the labels don't name the colour, so this order is what tells the two
    // sides apart.
    for (const SideInfo* side : {&board.WhiteSide, &board.BlackSide}) {
        AppendLine(out, "pawns on file", side->pawnsOnFile.counts, 10);
        AppendLine(out, "pawn tables", side->pawnTables, 128);
        AppendLine(out, "square flags", side->squareFlags, 128);
        const int32_t masks[2] = {side->lineFlagMask, side->noWinBit};
        AppendLine(out, "line flag mask and no-win bit", masks, 2);
    }
}

void AppendEvaluationState(std::string& out, const EvalState& eval) {
    const int32_t phase[4] = {eval.QueensOn, eval.WhiteKingActive, eval.BlackKingActive, eval.BothKingsActive};
    AppendLine(out, "phase", phase, 4);
    AppendLine(out, "rook pressure", &eval.RookPressure[0][0], 16);
    AppendLine(out, "passed pawn table", eval.PassedPawnTable, 8);
    for (const PawnFileRecords& summary : eval.PawnFileSummary)
        for (const PawnFileRecord& file : summary.records) {
            const int32_t ranks[4] = {file.rearRank, file.frontRank, file.blockRank, file.stopRank};
            AppendLine(out, "pawn file", ranks, 4);
        }
    // The count passed below must match this array's size, since the line writer can't check it.
    const int32_t kings[8] = {eval.WhiteKingHome,   eval.BlackKingHome,     eval.WhiteKingTarget,
                              eval.BlackKingTarget, eval.WhiteKingWeight,   eval.BlackKingWeight,
                              eval.WhiteBishopColour, eval.BlackBishopColour};
    AppendLine(out, "kings and bishops", kings, 8);
    const int32_t material[3] = {eval.WhiteBare, eval.BlackBare, eval.Balance};
    AppendLine(out, "bare sides and balance", material, 3);
    AppendLine(out, "control values", eval.ControlValue, 128);
    AppendLine(out, "board flags", eval.BoardFlags, 128);
    const int32_t settings[4] = {eval.FutilityBase, eval.OpeningNoise, eval.DrawTendency, eval.Contempt};
    AppendLine(out, "futility base, noise, draw tendency and contempt", settings, 4);
}

}  // namespace

std::string EvaluationTablesText(const EvalContext& cx) {
    std::string out;
    AppendBoardTables(out, cx.board);
    AppendEvaluationState(out, cx.eval);
    return out;
}

}  // namespace vigil
