// The front end's own chess rules, on its own copy of the board code (not
// the module's): checking FENs and moves, listing legal moves, trimming a
// reported line to its legal part and choosing a fallback move. Every call
// sets up a board of its own, so calls from several threads at once need no
// lock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vigil {
struct GameContext;
}

namespace vigil::uci {

// A game position as the engine receives it: a base position and the moves
// played from it, every one of them legal.
struct GamePosition {
    std::string text;             // the engine's position text; empty: the start position
    int moveNumber = 1;           // full-move number of the base position
    std::vector<uint16_t> moves;  // engine encoding, in game order
    std::vector<std::string> moveTexts;
};

// The position after all moves, as a text the board code sets up directly;
// legality does not depend on the history, so this is all the rules need.
struct Snapshot {
    std::string text;
    bool whiteToMove = true;
};

namespace rules {

// Checks a FEN (board, side, and optionally castling, en passant, half-move
// and full-move fields) and turns it into a base position. The position must
// have one king a side, no pawn on the first or last rank and the side not to
// move out of check. False with a message otherwise.
bool PositionFromFen(const std::string& fen, GamePosition& position, std::string& error);

// Plays the moves (long algebraic, "e2e4", "e7e8q") on `position` in order
// and stops at the first malformed or illegal one, which it names in `error`.
// True when every move was played.
bool AppendMoves(GamePosition& position, const std::vector<std::string>& moveTexts, std::string& error);

// Whether two positions start from the same position text and move number.
bool SameBase(const GamePosition& a, const GamePosition& b);

// AppendMoves for a GUI that sends the whole game with every move: when
// `known` (a position checked before) has the base of `position` and its
// moves open `moveTexts`, `position` becomes `known` and only the moves after
// those are checked. Checking a move lists the legal moves of its position,
// so checking the whole game every time would cost work growing with the
// game at every move. Otherwise it is AppendMoves.
bool ExtendMoves(const GamePosition& known, GamePosition& position, const std::vector<std::string>& moveTexts,
                 std::string& error);

// How many times the rules have listed the legal moves of a position, for
// tests of how much checking a command costs.
uint64_t LegalMoveListings();

// The position after all moves of `position`.
Snapshot TakeSnapshot(const GamePosition& position);

// Legal moves in the snapshot position, as text.
std::vector<std::string> LegalMoves(const Snapshot& snapshot);

// The longest legal beginning of a line reported by the engine (at most
// `length` moves, ended early by the null move), as text.
std::vector<std::string> LegalPrefix(const Snapshot& snapshot, const uint16_t* line, int length);

// The text of a root move that the engine announces, or empty when it is not
// a legal move of the snapshot position.
std::string RootMoveText(const Snapshot& snapshot, uint16_t move);

// A legal move to play when the engine offered none: the capture of the most
// valuable piece by the least valuable one, else the first legal move. Empty
// when there is no legal move.
std::string FallbackMove(const Snapshot& snapshot);

enum class Outcome { Playing, Checkmate, Stalemate };
Outcome GameOutcome(const Snapshot& snapshot);

// Runs `work` on a board of its own set up at `position` (its base and
// every move played, so the move counters and the key are the game's): for
// the commands that show or count the position.
void WithBoard(const GamePosition& position, const std::function<void(GameContext&)>& work);

// How many pieces, kings included, stand on the board.
int PieceCount(const Snapshot& snapshot);

}  // namespace rules

}  // namespace vigil::uci
