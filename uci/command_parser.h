// Reading UCI input lines into commands. Pure text work: nothing here talks
// to the engine, so every rule of the syntax can be tested on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vigil::uci {

// A line split at spaces and tabs.
std::vector<std::string> SplitWords(const std::string& line);

// The limits of one `go` command, as given (milliseconds, moves, plies).
struct GoLimits {
    std::optional<int64_t> whiteTime, blackTime, whiteIncrement, blackIncrement;
    std::optional<int64_t> movesToGo, moveTime, depth, mate, nodes;
    std::optional<int64_t> perft;  // `go perft N`: count the move paths, no think
    bool infinite = false;
    bool ponder = false;
    bool searchMovesGiven = false;  // `searchmoves` was there (not supported)
};

// Parses the words after "go". Each malformed or unknown part adds one
// message to `errors` and is left out; the rest still counts.
GoLimits ParseGo(const std::vector<std::string>& words, std::vector<std::string>& errors);

// Whether the think of these limits ends without a `stop`: a depth, node,
// mate, movetime or clock limit, or `infinite` or `ponder`, which the GUI
// ends itself.
bool HasEnding(const GoLimits& limits);

// `position startpos|fen FEN [moves M...]`, the words after "position".
struct PositionCommand {
    bool startPosition = true;
    std::string fen;                 // the FEN's words joined by single spaces
    std::vector<std::string> moves;  // as written
};

// False (with a message) when neither `startpos` nor `fen` with at least one
// field follows, or when anything but `moves` comes after `startpos`.
bool ParsePosition(const std::vector<std::string>& words, PositionCommand& command, std::string& error);

// `setoption name N [value V]`, the words after "setoption". Names and
// values may contain spaces; each is joined with single spaces.
struct SetOptionCommand {
    std::string name;
    std::optional<std::string> value;
};

bool ParseSetOption(const std::vector<std::string>& words, SetOptionCommand& command, std::string& error);

// Lower-cases ASCII letters (option names compare without case).
std::string LowerCase(std::string text);

}  // namespace vigil::uci
