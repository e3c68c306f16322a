// Position text and the set-up of a position from it.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/search_node.h"
#include "search/search_state.h"

namespace vigil {

struct PositionRecord {
    char text[80];  // the board field alone, NUL-terminated
    int32_t side;
    int32_t castling;
    int32_t epSquare;
    int32_t reversibleCount;
    int32_t moveNumber;
};
// The board, the nodes and the list starts as SaveBoard copied them.
struct SavedBoard {
    PieceNode* board[384];
    PieceNode nodes[NodePoolSize];
    PieceNode* whiteFirst;
    PieceNode* blackFirst;
};

// The game layer's state: the position text last parsed and the board as
// the last set-up saved it.
struct GameState {
    PositionRecord Position;
    SavedBoard Snapshot;
};

// What the functions of the game layer are handed: the search context that
// holds the game position, with the game layer's own state.
struct GameContext : SearchContext {
    GameState game;
};

// Resets the game layer's state to what the module holds when it is loaded.
// The key tables are the engine's (KeyTableSet) and stay until the next
// NewGame.
void ResetGameState(GameState& game);

extern const char StartPositionText[];

// Parses a position text (null: the start position) into `Position`.
// Returns 0, or -1 for malformed text; on -1 nothing the engine holds changes.
int ParsePosition(GameContext& cx, const char* text);

// Builds the board, the lists, the counters, `root` and the repetition list
// from the record. Returns -1, without touching any state, when the board
// field is malformed: wrong rank lengths, an unknown letter, too many pieces
// of a colour, not exactly one king per colour, or a pawn on rank 1 or 8.
int SetUpPosition(GameContext& cx, SearchNode& root, const PositionRecord& record);

// A position text as written back: at most 71 characters of board field,
// the side, castling and en-passant fields and the terminator.
struct PositionText {
    char text[96];
    const char* c_str() const { return text; }
};

// The position text of `root`, the game position on the board: the board
// field, "w" or "b", the castling field from the node's castling flags (call
// UpdateCastlingRights first for rights that follow the pieces) and the
// en-passant square, or "-". SetPosition reads it back as the same position.
PositionText WritePositionText(GameContext& cx, const SearchNode& root);

// The host's operation: parse, then set up on RootNode.
int SetPosition(GameContext& cx, const char* text);

void SaveBoard(GameContext& cx);
// Copies the snapshot back and recounts onBoard, pawnsOnFile,
// NonPawnMaterial and PieceTotal from the lists.
void RestoreBoard(GameContext& cx);

// The first kind along the chain of the colour whose upper-cased letter is
// `upperLetter` and whose type is knight, bishop, rook or queen; null if none.
PieceKind* FindPromotedKind(GameContext& cx, int upperLetter, int colour);


}  // namespace vigil
