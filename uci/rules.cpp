/*
 * Decides what is legal chess for the front end: it checks FENs and move texts, and answers
 * questions about moves and results. A call that needs a board builds its own, sets it up from
 * text and drops it on return. PositionFromFen makes a GamePosition, AppendMoves and ExtendMoves
 * add checked moves to it, and TakeSnapshot flattens it to a text from which the Snapshot
 * functions start without replaying the game. Legality comes from one place, LegalRootMoves, which
 * also advances the Listings counter that outlives the calls.
 */
#include "rules.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>

#include "board/attacks.h"
#include "board/board.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/perft.h"
#include "board/search_node.h"
#include "command_parser.h"
#include "game/host_moves.h"
#include "game/keys.h"
#include "game/position.h"
#include "search/search_state.h"

namespace vigil::uci::rules {

namespace {

// A board of the rules' own, with the engine record its game moves need:
// every check builds one, so that checks made on different threads share
// nothing and need no lock.
struct RulesBoard {
    // The context keeps a pointer to the engine member beside it, so a RulesBoard must not be
    // copied or moved once built; NewBoard hands it out by pointer. The engine is declared first
    // and so outlives the context.
    RulesBoard() {
        cx.engine = &engine;
        LoadBoardState(cx);
        BuildKeyTables(cx);
    }
    Engine engine;
    GameContext cx;
};

// A board for one check: too large for the stack of every thread that may ask.
std::unique_ptr<RulesBoard> NewBoard() { return std::make_unique<RulesBoard>(); }

// Sets the position up from a text; false when the board code refuses it.
bool SetUp(GameContext& cx, const std::string& text) {
    // Only PositionFromFen tests this result; the other callers rely on being given a text that
    // the board code accepts.
    return vigil::SetPosition(cx, text.empty() ? nullptr : text.c_str()) == 0;
}

// Counts calls of LegalRootMoves, not moves. Relaxed order is enough because no other data is
// published through it.
std::atomic<uint64_t> Listings{0};

std::vector<Move> LegalRootMoves(GameContext& cx) {
    Listings.fetch_add(1, std::memory_order_relaxed);
    // A perft of depth 1 has one root entry for each legal move, so no separate generator is
    // needed.
    PerftResult result = RunPerft(cx, cx.board.RootNode, 1, false);
    std::vector<Move> moves;
    for (int i = 0; i < result.rootMoveCount; ++i) moves.push_back(result.rootMoves[i].move);
    return moves;
}

bool Contains(const std::vector<Move>& moves, Move move) {
    for (Move m : moves)
        if (m == move) return true;
    return false;
}

bool IsPromotionSquare(Square to) { return RankOf(to) == 0 || RankOf(to) == 7; }

// Reads a move of the current position; false (with a message) for a text
// that is no move there. UCI writes every promotion with its letter and no
// other move with one.
bool ReadMove(GameContext& cx, const std::string& text, Move& move, std::string& error) {
    // A text of the wrong shape, and the UCI null move "0000", is called malformed; a readable
    // move that cannot be played here is called illegal below.
    if (text.size() < 4 || text.size() > 5 || text == "0000" || !ParseMoveText(text.c_str(), move)) {
        error = "malformed move '" + text + "'";
        return false;
    }
    const PieceNode* mover = cx.board.Board[FromSquareOf(move)];
    const bool pawnPromotes = mover->type == PawnType && IsPromotionSquare(ToSquareOf(move));
    // The letter must be there exactly when a pawn reaches the last rank: "e7e8" by a pawn and
    // "e2e4q" both fail. This cheap test comes first and spares the move listing.
    if (pawnPromotes != (text.size() == 5) || !Contains(LegalRootMoves(cx), move)) {
        error = "illegal move '" + text + "'";
        return false;
    }
    return true;
}

// The current position as the board code's own text.
std::string CurrentPositionText(GameContext& cx) {
    // The text is written from RootNode, so its castling rights have to be updated first.
    UpdateCastlingRights(cx, cx.board.RootNode);
    return WritePositionText(cx, cx.board.RootNode).text;
}

bool ReadCount(const std::string& word, int& value) {
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a number: "12x" stops early, "-3" is negative and a value too large
    // for int reports an error, so all three fail.
    return error == std::errc() && end == word.data() + word.size() && value >= 0;
}

bool CheckFenFields(const std::vector<std::string>& fields, std::string& error) {
    if (fields.size() < 2 || fields.size() > 6) {
        error = "FEN needs 2 to 6 fields";
        return false;
    }
    const std::string side = LowerCase(fields[1]);
    if (side != "w" && side != "b") {
        error = "FEN side to move must be 'w' or 'b'";
        return false;
    }
    if (fields.size() > 2 && fields[2] != "-" && fields[2].find_first_not_of("KQkq") != std::string::npos) {
        error = "FEN castling field '" + fields[2] + "' is malformed";
        return false;
    }
    if (fields.size() > 3 && fields[3] != "-") {
        const std::string& ep = fields[3];
        // The en-passant square lies behind the pawn that has just moved two squares, so with
        // white to move it is on rank 6: "e6" passes and "e3" does not.
        const char rank = side == "w" ? '6' : '3';
        if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || ep[1] != rank) {
            error = "FEN en-passant field '" + ep + "' is malformed";
            return false;
        }
    }
    int count = 0;
    for (std::size_t i = 4; i < fields.size(); ++i)
        if (!ReadCount(fields[i], count)) {
            error = "FEN move counter '" + fields[i] + "' is not a number";
            return false;
        }
    return true;
}

}  // namespace

bool PositionFromFen(const std::string& fen, GamePosition& position, std::string& error) {
    const std::vector<std::string> fields = SplitWords(fen);
    // Runs first because the lines below index the first two fields without a test of their own.
    if (!CheckFenFields(fields, error)) return false;
    std::string text = fields[0] + " " + fields[1];
    // At most four fields go into the text; the full-move number is kept apart in moveNumber.
    for (std::size_t i = 2; i < 4 && i < fields.size(); ++i) text += " " + fields[i];
    const std::unique_ptr<RulesBoard> board = NewBoard();
    GameContext& cx = board->cx;
    if (!SetUp(cx, text)) {
        error = "FEN board '" + fields[0] + "' is not a position (ranks, pieces, one king a side, no pawn on rank 1 or 8)";
        return false;
    }
    // The side to move could otherwise capture the king, which no legal game allows.
    if (IsKingAttacked(cx, cx.board.RootNode.otherSide)) {
        error = "FEN position has the side not to move in check";
        return false;
    }
    int moveNumber = 1;
    if (fields.size() == 6) ReadCount(fields[5], moveNumber);
    // Assigned only after every check has passed, so a refused FEN leaves the caller's position as
    // it was. The fresh value also clears old moves.
    position = GamePosition{};
    position.text = text;
    // A FEN without the sixth field keeps 1, and a written 0 is raised to 1.
    position.moveNumber = moveNumber < 1 ? 1 : moveNumber;
    return true;
}

bool AppendMoves(GamePosition& position, const std::vector<std::string>& moveTexts, std::string& error) {
    const std::unique_ptr<RulesBoard> board = NewBoard();
    GameContext& cx = board->cx;
    SetUp(cx, position.text);
    // Moves already in the position are replayed without a legality check; they must have been
    // checked when they were added.
    for (Move move : position.moves) PlayGameMove(cx, move);
    for (const std::string& text : moveTexts) {
        Move move = NullMove;
        // Each text is read on the board left by the moves before it. On a failure the earlier
        // moves of this call stay appended, so the caller must not take the position as unchanged.
        if (!ReadMove(cx, text, move, error)) return false;
        PlayGameMove(cx, move);
        position.moves.push_back(move);
        // Kept in step with moves, since ExtendMoves compares these texts to find a shared
        // beginning.
        position.moveTexts.push_back(text);
    }
    return true;
}

bool SameBase(const GamePosition& a, const GamePosition& b) {
    return a.text == b.text && a.moveNumber == b.moveNumber;
}

bool ExtendMoves(const GamePosition& known, GamePosition& position, const std::vector<std::string>& moveTexts,
                 std::string& error) {
    const std::size_t count = known.moveTexts.size();
    // The known game can be reused only if it has the same base and its texts begin the new list;
    // otherwise all moves are checked from the start. The length test must precede std::equal,
    // which would read past the end of a shorter list.
    if (!SameBase(known, position) || !position.moves.empty() || count > moveTexts.size() ||
        !std::equal(known.moveTexts.begin(), known.moveTexts.end(), moveTexts.begin()))
        return AppendMoves(position, moveTexts, error);
    position = known;
    // Only the new tail is checked. With 40 known moves and a list of 42, two moves are listed for
    // legality instead of 42.
    const std::vector<std::string> fresh(moveTexts.begin() + static_cast<std::ptrdiff_t>(count), moveTexts.end());
    return AppendMoves(position, fresh, error);
}

uint64_t LegalMoveListings() { return Listings.load(std::memory_order_relaxed); }

Snapshot TakeSnapshot(const GamePosition& position) {
    const std::unique_ptr<RulesBoard> board = NewBoard();
    GameContext& cx = board->cx;
    SetUp(cx, position.text);
    for (Move move : position.moves) PlayGameMove(cx, move);
    // The text stands for the position after the game's moves, so it can be set up later without
    // them.
    return Snapshot{CurrentPositionText(cx), cx.board.RootNode.side == White};
}

std::vector<std::string> LegalMoves(const Snapshot& snapshot) {
    const std::unique_ptr<RulesBoard> board = NewBoard();
    GameContext& cx = board->cx;
    SetUp(cx, snapshot.text);
    std::vector<std::string> texts;
    // The list is empty at checkmate and at stalemate; GameOutcome tells them apart.
    for (Move move : LegalRootMoves(cx)) texts.push_back(MoveTextOnBoard(cx, move).c_str());
    return texts;
}

std::vector<std::string> LegalPrefix(const Snapshot& snapshot, const uint16_t* line, int length) {
    const std::unique_ptr<RulesBoard> board = NewBoard();
    GameContext& cx = board->cx;
    SetUp(cx, snapshot.text);
    std::vector<std::string> texts;
    for (int i = 0; i < length && line[i] != NullMove; ++i) {
        const Move move = line[i];
        // The text is made before the move is played, while the board still shows the position it
        // is played from.
        const std::string text = MoveTextOnBoard(cx, move).c_str();
        // An illegal move ends the line and is never played: if the third of five moves is
        // illegal, two texts come back.
        if (!Contains(LegalRootMoves(cx), move) || PlayGameMove(cx, move) != 0) break;
        texts.push_back(text);
    }
    return texts;
}

std::string RootMoveText(const Snapshot& snapshot, uint16_t move) {
    const std::unique_ptr<RulesBoard> board = NewBoard();
    GameContext& cx = board->cx;
    SetUp(cx, snapshot.text);
    // An empty result tells the caller that the move is not legal in the snapshot.
    if (!Contains(LegalRootMoves(cx), move)) return {};
    return MoveTextOnBoard(cx, move).c_str();
}

std::string FallbackMove(const Snapshot& snapshot) {
    const std::unique_ptr<RulesBoard> board = NewBoard();
    GameContext& cx = board->cx;
    SetUp(cx, snapshot.text);
    const std::vector<Move> moves = LegalRootMoves(cx);
    if (moves.empty()) return {};
    // The first legal move stands unless a capture scores above 0, so a position with any legal
    // move gets an answer.
    Move best = moves[0];
    int bestGain = 0;
    for (Move move : moves) {
        const PieceNode* victim = cx.board.Board[ToSquareOf(move)];
        // A move to an empty square is not scored, which includes en passant.
        if (victim == cx.board.EmptyNode()) continue;
        // The victim's type number weighs 16 times the mover's: victim 3 taken by mover 2 gives
        // 46, victim 2 taken by mover 1 gives 31. On equal gains the earlier move stays.
        const int gain = 16 * victim->type - cx.board.Board[FromSquareOf(move)]->type;
        if (gain > bestGain) {
            best = move;
            bestGain = gain;
        }
    }
    return MoveTextOnBoard(cx, best).c_str();
}

Outcome GameOutcome(const Snapshot& snapshot) {
    const std::unique_ptr<RulesBoard> board = NewBoard();
    GameContext& cx = board->cx;
    SetUp(cx, snapshot.text);
    // Only a lack of moves ends the game here; draws by repetition or move count are not looked
    // at.
    if (!LegalRootMoves(cx).empty()) return Outcome::Playing;
    return IsKingAttacked(cx, cx.board.RootNode.side) ? Outcome::Checkmate : Outcome::Stalemate;
}

void WithBoard(const GamePosition& position, const std::function<void(GameContext&)>& work) {
    const std::unique_ptr<RulesBoard> board = NewBoard();
    GameContext& cx = board->cx;
    SetUp(cx, position.text);
    for (Move move : position.moves) PlayGameMove(cx, move);
    // The context lives only for this call, so work must not keep pointers into it. It has
    // finished when WithBoard returns, so it may capture the caller's locals by reference.
    work(cx);
}

int PieceCount(const Snapshot& snapshot) {
    const std::unique_ptr<RulesBoard> board = NewBoard();
    GameContext& cx = board->cx;
    SetUp(cx, snapshot.text);
    // Read from the board's own total after set-up, without a walk over the squares.
    return cx.board.PieceTotal;
}

}  // namespace vigil::uci::rules
