// The board model of one search: a 0x88 board of pointers to piece records,
// the thirteen piece kinds, the pool of piece records, the two per-colour
// records with their piece lists, and the material counters; the record that
// holds them, and the context through which the board layer's functions
// reach it.
#pragma once

#include <cstdint>

#include "board/hash_key.h"
#include "board/occupancy.h"
#include "board/search_node.h"
#include "board/stopwatch.h"
#include "board/types.h"

namespace vigil {

struct PieceNode;

// One half of a HashKey contribution: a key part and a check part.
struct KeyEntry {
    uint32_t key;
    uint16_t check;
};

// Adds or removes one contribution to a node's key.
inline void XorKey(SearchNode& node, const KeyEntry& entry) {
    node.key ^= entry.key;
    node.check ^= entry.check;
}

// The key tables from which every HashKey is built: seven blocks, owned by
// the six black kinds and the empty kind in chain order; the white kinds
// point 8 entries into blocks 0..5. A new game fills them and a think only
// reads them, so they belong to the engine and every search of it shares
// them: a kind's keyTable points into its engine's set.
struct KeyTableSet {
    KeyEntry blocks[7][128];
};

// The attributes of one kind of square content. Every PieceNode carries a
// copy of these, refreshed whenever its kind changes.
struct PieceKind {
    PieceKind* kindLink;
    int32_t code;
    int32_t type;
    int32_t pieceClass;
    int32_t letter;
    int32_t side;
    int32_t attackBit;
    int32_t baseValue;
    const int32_t* firstDirection;
    const int32_t* lastDirection;  // inclusive
    int16_t* squareTable;
    PieceNode* enemyKing;
    KeyEntry* keyTable;
    int32_t onBoard;
    int32_t currentValue;
};

// One piece. The inherited PieceKind fields are the copy of its kind's
// attributes; `kind` points at the kind record itself (read `currentValue`
// and `onBoard` from there).
struct PieceNode : PieceKind {
    PieceNode* next;
    PieceNode* prev;
    int32_t square;
    int32_t score;
    int32_t colour;
    PieceKind* kind;

    void RefreshCopy() { static_cast<PieceKind&>(*this) = *kind; }
    void SetKind(PieceKind* newKind) { kind = newKind; RefreshCopy(); }
};

// Files -1..8 of pawn counts; the outer two entries always hold 0 so that
// neighbouring-file tests need no bounds check.
struct FileCounts {
    int32_t counts[10];
    int32_t& operator[](int file) { assert(file >= -1 && file <= 8); return counts[file + 1]; }
    int32_t operator[](int file) const { assert(file >= -1 && file <= 8); return counts[file + 1]; }
};

// Per-colour record; its first member is the head of the colour's piece list.
struct SideInfo {
    PieceNode head;
    SideInfo* opponent;
    Move squareMoves[128];
    FileCounts pawnsOnFile;
    int16_t pawnTables[128];  // push table in files 0-7, capture table in files 8-15
    uint8_t squareFlags[128];
    int32_t lineFlagMask;
    int32_t noWinBit;
    Stopwatch clock;

    int16_t& pawnPushTable(Square s) { return pawnTables[s]; }
    int16_t& pawnCaptureTable(Square s) { return pawnTables[s + 8]; }
    PieceNode* ListHead() { return &head; }
};

constexpr int NodePoolSize = 33;

// The board: 384 entries covering indices -128..255, so that any signed or
// unsigned 8-bit square can index it without a range check.
struct SquareArray {
    PieceNode* storage[384];
    PieceNode*& operator[](int square) { return storage[square + 128]; }
    PieceNode* operator[](int square) const { return storage[square + 128]; }
};

// The board model of one search: the position (board, kinds, piece records,
// per-colour records, piece-square tables, counters, the root node)
// and what every move reads besides it (the node counter, the engine's
// colour, the evaluation's outputs, the incremental terms). The key tables
// are the engine's (KeyTableSet). The record points into itself (kind links, list links, the
// board's entries, the root node's cursors); CopyBoardState relocates them.
struct BoardState {
    // The position --------------------------------------------------------------

    // Kind records, in kind-chain order from the black king (code 0) to the
    // white king (code 12); KindByCode[6] is the empty kind.
    PieceKind KindByCode[13];
    // The 33 piece records with fixed roles: 0 black king, 1 black queen, 2-3
    // black rooks, 4-5 bishops, 6-7 knights, 8-15 black pawns, 16 the empty
    // node, 17-24 white pawns, 25-26 knights, 27-28 bishops, 29-30 rooks, 31
    // queen, 32 white king.
    PieceNode NodePool[NodePoolSize];
    PieceNode BorderNode;
    SquareArray Board;
    SideInfo WhiteSide;
    SideInfo BlackSide;
    // Piece-square tables: one block of 128 entries per piece type (pawn ..
    // king). White's entry for s is block[s], black's is block[s + 8].
    int16_t SquareTableBlocks[6][128];
    // The empty node's table: always zero, so moving "nothing" scores nothing.
    int16_t EmptySquareTable[120];
    // Sum of baseValue over knights, bishops, rooks and queens of both colours.
    int32_t NonPawnMaterial;
    // Number of pieces on the board, kings and pawns included.
    int32_t PieceTotal;
    // The occupied squares, in all and per colour and attack bit; kept in
    // step with the board by every move and rebuilt with the piece lists.
    OccupancySets Occupancy;
    // The SearchNode of the game position, on which every think starts.
    SearchNode RootNode;

    // Besides the position -------------------------------------------------------

    // Every MakeMove counts one node; a think starts the count at 0 and
    // reports it to the host.
    uint32_t NodeCount;
    // The colour the engine plays: set with a new position and by every think.
    int32_t EngineColour;
    // The evaluation's outputs that every move reads. Added to every child's
    // score: half of it favours the side to move.
    int32_t SideToMoveBonus;
    // Taken off the engine's own score while a draw adjustment is pending.
    int32_t DrawAdjustment;
    // Bonus for a king that castles (also added by the move that castles).
    int32_t CastlingBonus;
    // Incremental terms (incremental.h), rebuilt by the full evaluation. Rook
    // bonus on a file without own pawns: open when the enemy has none there
    // either, half-open otherwise.
    int32_t OpenFileBonus;
    int32_t HalfOpenFileBonus;
    // Per side (0 white, 1 black) and file.
    int16_t IsolatedPawnPenalty[2][8];
    int16_t IsolatedGroupPenalty[2][8];

    // Places inside the position, named as the code reads them ---------------------

    PieceKind* BlackKingKind() { return &KindByCode[0]; }
    PieceKind* BlackQueenKind() { return &KindByCode[1]; }
    PieceKind* BlackRookKind() { return &KindByCode[2]; }
    PieceKind* BlackBishopKind() { return &KindByCode[3]; }
    PieceKind* BlackKnightKind() { return &KindByCode[4]; }
    PieceKind* BlackPawnKind() { return &KindByCode[5]; }
    PieceKind* EmptyKind() { return &KindByCode[6]; }
    PieceKind* WhitePawnKind() { return &KindByCode[7]; }
    PieceKind* WhiteKnightKind() { return &KindByCode[8]; }
    PieceKind* WhiteBishopKind() { return &KindByCode[9]; }
    PieceKind* WhiteRookKind() { return &KindByCode[10]; }
    PieceKind* WhiteQueenKind() { return &KindByCode[11]; }
    PieceKind* WhiteKingKind() { return &KindByCode[12]; }
    // The node that stands on every empty square and ends both piece lists.
    PieceNode* EmptyNode() { return &NodePool[16]; }
    const PieceNode* EmptyNode() const { return &NodePool[16]; }

    // The kind of the given type and colour (type 7..12, colour +1 or -1).
    PieceKind* KindOf(int type, int colour) {
        assert(type >= PawnType && type <= KingType && (colour == White || colour == Black));
        return &KindByCode[colour > 0 ? type : 12 - type];
    }
    PieceNode* KingNodeOf(int colour) {
        assert(colour == White || colour == Black);
        return &NodePool[colour > 0 ? 32 : 0];
    }
    SideInfo* SideInfoOf(int colour) {
        assert(colour == White || colour == Black);
        return colour > 0 ? &WhiteSide : &BlackSide;
    }
    int16_t* SquareTableBlockOf(int type) {
        assert(type >= PawnType && type <= KingType);
        return SquareTableBlocks[type - PawnType];
    }

    // Keep the occupancy sets in step with the board. A piece moves between
    // two squares (the null move's empty node "moves" from NoSquare to
    // NoSquare and changes nothing); a piece appears on or leaves a square; a
    // piece on a square leaves or takes its kind's set (before and after a
    // change of kind).
    void MoveOccupancy(const PieceNode* piece, Square from, Square to) {
        const uint64_t change = SquareBit(from) ^ SquareBit(to);
        Occupancy.all ^= change;
        Occupancy.byCode[piece->code] ^= change;
    }
    void ToggleKindOccupancy(const PieceNode* piece, Square square) {
        Occupancy.byCode[piece->code] ^= SquareBit(square);
    }
    void ToggleOccupancy(const PieceNode* piece, Square square) {
        assert(IsOnBoard(square));
        Occupancy.all ^= SquareBit(square);
        ToggleKindOccupancy(piece, square);
    }

    // Walks a colour's piece list: for (PieceNode* n : PiecesOf(colour)).
    struct PieceListRange {
        PieceNode* first;
        PieceNode* end_;
        struct Iterator {
            PieceNode* node;
            PieceNode* operator*() const { return node; }
            Iterator& operator++() { node = node->next; return *this; }
            bool operator!=(const Iterator& other) const { return node != other.node; }
        };
        Iterator begin() const { return {first}; }
        Iterator end() const { return {end_}; }
    };
    PieceListRange PiecesOf(int colour) { return {SideInfoOf(colour)->head.next, EmptyNode()}; }
};

// What the functions of the board layer are handed: the board model of the
// search they serve. The evaluation's and the search's contexts extend it.
struct BoardContext {
    BoardState board;
};

// Puts a new context's board model in the state the module holds when it is
// loaded: the thirteen kinds (without key tables until a new game), white
// as the engine's colour, everything else zero. The board itself is set up by
// ResetBoardModel.
void LoadBoardState(BoardContext& cx);

// Puts the kinds, nodes, board, list heads and lookups in their reset state:
// every board entry BorderNode, the 64 squares and NoSquare EmptyNode, every
// node back to its initial kind, empty lists. Key tables are untouched.
void ResetBoardModel(BoardContext& cx);

// Links the nodes in use into the two piece lists: white nodes 17..32
// ascending, black nodes 15..0 descending; then rebuilds the occupancy sets.
// Captures take nodes out of a list and put them back in the same place, so
// a list always runs in the order of the nodes' places in the pool.
void BuildPieceLists(BoardContext& cx);

// Removes a captured node from its list, leaving its own links untouched, and
// puts it back in the same place.
inline void UnlinkNode(PieceNode* node) {
    node->next->prev = node->prev;
    node->prev->next = node->next;
}
inline void RelinkNode(PieceNode* node) {
    node->next->prev = node;
    node->prev->next = node;
}

// The occupancy sets as the piece lists give them.
OccupancySets OccupancyFromLists(BoardContext& cx);

// Rebuilds the occupancy sets from the piece lists.
inline void RebuildOccupancy(BoardContext& cx) { cx.board.Occupancy = OccupancyFromLists(cx); }

// The line flags WhiteCannotWin and BlackCannotWin for the colours whose
// material cannot mate: no pawn, rook or queen, and at most two knights, or
// one minor piece.
int32_t MatingMaterialFlags(BoardContext& cx);

}  // namespace vigil
