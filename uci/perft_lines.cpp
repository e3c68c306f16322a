// `go perft N`: the number of move paths of N plies, per root move and in
// all, as UCI programs print it ("e2e4: 20", then "Nodes searched: N").
#include "board/board.h"
#include "board/move_text.h"
#include "board/perft.h"
#include "board_commands.h"
#include "game/position.h"

namespace vigil::uci {

std::vector<std::string> PerftLines(const GamePosition& position, int depth) {
    std::vector<std::string> lines;
    rules::WithBoard(position, [&](GameContext& cx) {
        const PerftResult result = RunPerft(cx, cx.board.RootNode, depth, false);
        for (int i = 0; i < result.rootMoveCount; ++i)
            lines.push_back(std::string(MoveTextOnBoard(cx, result.rootMoves[i].move).c_str()) + ": " +
                            std::to_string(result.rootMoves[i].nodes));
        lines.push_back("");
        lines.push_back("Nodes searched: " + std::to_string(result.nodes));
    });
    return lines;
}

}  // namespace vigil::uci
