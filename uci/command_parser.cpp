/*
 * Turns UCI input text into plain structs and keeps no state between calls. SplitWords cuts a line
 * into words; the three parsers take the words that follow the command word, so the caller drops
 * that word first. ParseGo is lenient: it collects messages and returns whatever it could read.
 * ParsePosition and ParseSetOption stop at the first error, return false and leave the command at
 * its defaults.
 */
#include "command_parser.h"

#include <cctype>
#include <charconv>

namespace vigil::uci {

namespace {

// std::from_chars accepts a minus sign but no plus, so a leading plus is stepped over first. The
// test against `last` refuses trailing text: "12x" stops at the x and fails, as do an empty word
// and a number too large for int64_t.
bool ReadNumber(const std::string& word, int64_t& value) {
    const char* first = word.data();
    const char* last = first + word.size();
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

// The range is half-open: `from` equal to `to` gives an empty string, which is how ParseSetOption
// notices a missing name.
std::string Join(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
    std::string result;
    for (std::size_t i = from; i < to; ++i) {
        if (!result.empty()) result += ' ';
        result += words[i];
    }
    return result;
}

// The go keywords that take a number, and where the number goes.
std::optional<int64_t>* NumberSlot(GoLimits& limits, const std::string& keyword) {
    // The returned pointer leads into `limits` and is valid only as long as that object. A keyword
    // added here is picked up by both ParseGo and IsGoKeyword.
    if (keyword == "wtime") return &limits.whiteTime;
    if (keyword == "btime") return &limits.blackTime;
    if (keyword == "winc") return &limits.whiteIncrement;
    if (keyword == "binc") return &limits.blackIncrement;
    if (keyword == "movestogo") return &limits.movesToGo;
    if (keyword == "movetime") return &limits.moveTime;
    if (keyword == "depth") return &limits.depth;
    if (keyword == "mate") return &limits.mate;
    if (keyword == "nodes") return &limits.nodes;
    if (keyword == "perft") return &limits.perft;
    return nullptr;
}

bool IsGoKeyword(const std::string& word) {
    // NumberSlot needs an object to point into; this one is thrown away and only the null test
    // matters.
    GoLimits probe;
    return NumberSlot(probe, word) != nullptr || word == "infinite" || word == "ponder" || word == "searchmoves";
}

}  // namespace

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it must be cleared before the next
            // word starts.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::string LowerCase(std::string text) {
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

GoLimits ParseGo(const std::vector<std::string>& words, std::vector<std::string>& errors) {
    GoLimits limits;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "infinite") {
            limits.infinite = true;
        } else if (word == "ponder") {
            limits.ponder = true;
        } else if (word == "searchmoves") {
            // The moves are skipped up to the next go keyword, so in `searchmoves e2e4 d2d4 depth
            // 6` the depth still counts.
            limits.searchMovesGiven = true;
            while (i + 1 < words.size() && !IsGoKeyword(words[i + 1])) ++i;
        } else if (auto* slot = NumberSlot(limits, word)) {
            int64_t value = 0;
            if (i + 1 < words.size() && ReadNumber(words[i + 1], value)) {
                *slot = value;
                ++i;
            } else {
                errors.push_back("go " + word + " needs a whole number");
                // A bad value is skipped with its keyword, so `depth x` gives one message, not
                // two. A keyword is left in place: `depth nodes 500` reports depth and still sets
                // nodes to 500.
                if (i + 1 < words.size() && !IsGoKeyword(words[i + 1])) ++i;
            }
        } else {
            errors.push_back("go: unknown parameter '" + word + "'");
        }
    }
    return limits;
}

bool HasEnding(const GoLimits& limits) {
    // These optionals test for presence, not value, so `depth 0` counts as an ending. Increments
    // or movestogo alone do not.
    return limits.depth || limits.nodes || limits.mate || limits.moveTime || limits.whiteTime || limits.blackTime ||
           limits.infinite || limits.ponder;
}

bool ParsePosition(const std::vector<std::string>& words, PositionCommand& command, std::string& error) {
    command = PositionCommand{};
    if (words.empty()) {
        error = "position needs 'startpos' or 'fen'";
        return false;
    }
    // Without `moves` this stays at the word count, so a FEN runs to the end of the line and the
    // last loop adds nothing.
    std::size_t movesAt = words.size();
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == "moves") {
            movesAt = i;
            break;
        }
    if (words[0] == "startpos") {
        if (movesAt != 1 && words.size() > 1) {
            error = "position startpos: unexpected '" + words[1] + "'";
            return false;
        }
    } else if (words[0] == "fen") {
        // Word 0 is `fen`, so `moves` at index 1 leaves no field between them.
        if (movesAt < 2) {
            error = "position fen: no FEN given";
            return false;
        }
        command.startPosition = false;
        command.fen = Join(words, 1, movesAt);
    } else {
        error = "position needs 'startpos' or 'fen', not '" + words[0] + "'";
        return false;
    }
    for (std::size_t i = movesAt + 1; i < words.size(); ++i) command.moves.push_back(words[i]);
    return true;
}

bool ParseSetOption(const std::vector<std::string>& words, SetOptionCommand& command, std::string& error) {
    command = SetOptionCommand{};
    if (words.empty() || words[0] != "name") {
        error = "setoption needs 'name'";
        return false;
    }
    // The first `value` ends the name; any later one belongs to the value's text.
    std::size_t valueAt = words.size();
    for (std::size_t i = 1; i < words.size(); ++i)
        if (words[i] == "value") {
            valueAt = i;
            break;
        }
    command.name = Join(words, 1, valueAt);
    if (command.name.empty()) {
        error = "setoption: no option name given";
        return false;
    }
    // `name X value` stores an empty string, while `name X` leaves the value unset.
    if (valueAt < words.size()) command.value = Join(words, valueAt + 1, words.size());
    return true;
}

}  // namespace vigil::uci
