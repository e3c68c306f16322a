// `eval`: a full evaluation of the position on the front end's own board
// code, and its main terms: what each kind of piece brings (its value and
// its piece-square entry), the kings' placement, and the terms that belong
// to no piece. Shown in pawns, from white's view; the engine's options (the
// contempt, the opening noise) play no part here.
#include <cstdio>

#include "board/board.h"
#include "eval/eval_state.h"
#include "eval/evaluate.h"
#include "eval/full_evaluation.h"
#include "board_commands.h"
#include "game/position.h"
#include "output.h"

namespace vigil::uci {

namespace {

constexpr const char* TypeNames[] = {"Pawns", "Knights", "Bishops", "Rooks", "Queens", "King placement"};

std::string Pawns(int engineUnits) {
    char text[32];
    const int cp = Centipawns(engineUnits);
    std::snprintf(text, sizeof text, "%+.2f", cp / 100.0);
    return text;
}

std::string Row(const std::string& name, const std::string& white, const std::string& black, const std::string& total) {
    char text[96];
    std::snprintf(text, sizeof text, "%16s | %8s | %8s | %8s", name.c_str(), white.c_str(), black.c_str(), total.c_str());
    return text;
}

// The sum of the pieces' scores of one type and colour (a piece's score is
// its value and its table entry); a king's value is left out.
int PieceSum(BoardContext& cx, int colour, int type) {
    int sum = 0;
    for (PieceNode* node : cx.board.PiecesOf(colour))
        if (node->type == type) sum += type == KingType ? node->score - node->kind->currentValue : node->score;
    return sum;
}

}  // namespace

std::vector<std::string> EvaluationLines(const GamePosition& position) {
    std::vector<std::string> lines;
    rules::WithBoard(position, [&](GameContext& cx) {
        Evaluate(cx, cx.board.RootNode);
        // The white-view score of the same tables, without the side-to-move terms.
        int32_t flags = cx.board.RootNode.lineFlags;
        const int total = FullEvaluation(cx, flags);
        lines.push_back(std::string("Phase: ") + (IsMiddlegame(cx.board) ? "middlegame" : "endgame") + ", queens " +
                        (cx.eval.QueensOn ? "on" : "off"));
        lines.push_back("");
        lines.push_back(Row("Term", "White", "Black", "Total"));
        lines.push_back(Row("----------------", "--------", "--------", "--------"));
        int pieces = 0;
        for (int type = PawnType; type <= KingType; ++type) {
            const int white = PieceSum(cx, White, type), black = PieceSum(cx, Black, type);
            pieces += white - black;
            lines.push_back(Row(TypeNames[type - PawnType], Pawns(white), Pawns(black), Pawns(white - black)));
        }
        lines.push_back(Row("Other terms", "", "", Pawns(total - pieces)));
        lines.push_back(Row("----------------", "--------", "--------", "--------"));
        lines.push_back(Row("Total", "", "", Pawns(total)));
        lines.push_back("");
        const int toMove = cx.board.RootNode.staticScore;
        const int whiteView = cx.board.RootNode.side == White ? toMove : -toMove;
        lines.push_back("Final evaluation " + Pawns(whiteView) + " (white side), with the side to move's terms");
    });
    return lines;
}

}  // namespace vigil::uci
