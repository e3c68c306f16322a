// `d`: the board as text, then the position's FEN, key and checkers.
#include <cstdio>

#include "board/attacks.h"
#include "board/make_move.h"
#include "board/board.h"
#include "board_commands.h"
#include "game/position.h"

namespace vigil::uci {

namespace {

const std::string RankLine(" +---+---+---+---+---+---+---+---+");

std::string SquareName(Square square) {
    // Files and ranks count from 0: file 4 with rank 3 is "e4".
    return {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
}

// The full-move number after the game's moves: black's moves end a move.
int FullMoveNumber(const GamePosition& position, bool baseWhiteToMove) {
    // A start with black to move counts as one ply already played. From move 10 with black to
    // move, one ply gives 10 + 2 / 2 = 11; from move 1 with white to move, three plies give 1 + 3
    // / 2 = 2.
    const int plies = static_cast<int>(position.moves.size()) + (baseWhiteToMove ? 0 : 1);
    return position.moveNumber + plies / 2;
}

// The squares of the pieces that give check to the side to move.
std::string Checkers(GameContext& cx) {
    const int side = cx.board.RootNode.side;
    std::string squares;
    for (PieceNode* node : cx.board.PiecesOf(side)) {
        if (node->type != KingType) continue;
        // The two sides are opposite numbers, so -side is the opponent, whose pieces are searched
        // for attackers of the king's square. A double check yields two names with a space between
        // them.
        AttackerList attackers(cx, node->square, cx.board.SideInfoOf(-side)->ListHead());
        for (Square from = attackers.Next(); from != NoSquare; from = attackers.Next())
            squares += (squares.empty() ? "" : " ") + SquareName(from);
    }
    return squares;
}

}  // namespace

std::vector<std::string> PositionDiagram(const GamePosition& position) {
    std::vector<std::string> lines;
    bool baseWhiteToMove = true;
    if (!position.text.empty()) {
        // FullMoveNumber needs the side to move before the game's moves, so a copy without them is
        // set up; with an empty text it stays White.
        GamePosition base = position;
        base.moves.clear();
        rules::WithBoard(base, [&](GameContext& cx) { baseWhiteToMove = cx.board.RootNode.side == White; });
    }
    rules::WithBoard(position, [&](GameContext& cx) {
        lines.push_back("");
        lines.push_back(RankLine);
        for (int rank = 7; rank >= 0; --rank) {
            std::string row = " |";
            for (int file = 0; file < 8; ++file) {
                const PieceNode* node = cx.board.Board[MakeSquare(file, rank)];
                row += " ";
                // An empty square holds a shared node, not null.
                row += node == cx.board.EmptyNode() ? ' ' : static_cast<char>(node->letter);
                row += " |";
            }
            lines.push_back(row + " " + std::to_string(rank + 1));
            lines.push_back(RankLine);
        }
        lines.push_back("   a   b   c   d   e   f   g   h");
        lines.push_back("");
        // The castling rights are updated before the text is written from the same node, the order
        // CurrentPositionText also keeps.
        UpdateCastlingRights(cx, cx.board.RootNode);
        lines.push_back("Fen: " + std::string(WritePositionText(cx, cx.board.RootNode).c_str()) + " " +
                        std::to_string(cx.board.RootNode.reversibleCount) + " " +
                        std::to_string(FullMoveNumber(position, baseWhiteToMove)));
        char key[32];
        // Padded with zeros to 8 and 4 hex digits: key 1A and check 2 print as 0000001A0002.
        std::snprintf(key, sizeof key, "%08X%04X", cx.board.RootNode.key, cx.board.RootNode.check);
        lines.push_back(std::string("Key: ") + key);
        lines.push_back("Checkers: " + Checkers(cx));
    });
    return lines;
}

}  // namespace vigil::uci
