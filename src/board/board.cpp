/*
 * Builds the global board record and brings it to an empty, consistent state. At load the thirteen
 * kinds are filled from one table; ResetBoardModel then gives every node its starting kind,
 * empties the lists and fills the board with its two sentinels. Once nodes have been given a
 * colour and a square, BuildPieceLists links them in pool order and then derives the occupancy
 * sets from those lists.
 */
#include "board/board.h"

#include <cstring>
#include <initializer_list>

#include "board/geometry.h"

namespace vigil {

namespace {

const int32_t* const KingLines = &Directions[0];
const int32_t* const RookLines = &Directions[0];
const int32_t* const BishopLines = &Directions[4];
const int32_t* const KnightJumps = &Directions[8];

// code, type, class, letter, side, attack bit, base value, first and last direction.
struct KindRow {
    int32_t type, pieceClass, letter, side, attackBit, baseValue;
    const int32_t* first;
    const int32_t* last;
};

// The row number is the kind code, and row 12 - n holds the same type in the other colour. KindOf
// relies on this: a rook, type 10, is row 10 for White and row 12 - 10 = 2 for Black.
const KindRow KindRows[13] = {
    {KingType, 12, 'k', Black, 1, 14000, KingLines, KingLines + 7},
    {QueenType, 11, 'q', Black, 2, 606, KingLines, KingLines + 7},
    {RookType, 10, 'r', Black, 4, 306, RookLines, RookLines + 3},
    {BishopType, 9, 'b', Black, 8, 205, BishopLines, BishopLines + 3},
    {KnightType, 9, 'n', Black, 16, 191, KnightJumps, KnightJumps + 7},
    {PawnType, 7, 'p', Black, 64, 52, nullptr, nullptr},
    {EmptyType, 6, 'E', 0, 0, 0, nullptr, nullptr},
    {PawnType, 7, 'P', White, 32, 52, nullptr, nullptr},
    {KnightType, 9, 'N', White, 16, 191, KnightJumps, KnightJumps + 7},
    {BishopType, 9, 'B', White, 8, 205, BishopLines, BishopLines + 3},
    {RookType, 10, 'R', White, 4, 306, RookLines, RookLines + 3},
    {QueenType, 11, 'Q', White, 2, 606, KingLines, KingLines + 7},
    {KingType, 12, 'K', White, 1, 14000, KingLines, KingLines + 7},
};

PieceKind MakeKind(int code) {
    const KindRow& row = KindRows[code];
    PieceKind kind{};
    kind.kindLink = code < 12 ? &Brd.KindByCode[code + 1] : nullptr;
    kind.code = code;
    kind.type = row.type;
    kind.pieceClass = row.pieceClass;
    kind.letter = row.letter;
    kind.side = row.side;
    kind.attackBit = row.attackBit;
    kind.baseValue = row.baseValue;
    kind.firstDirection = row.first;
    kind.lastDirection = row.last;
    // The empty kind needs its own branch: SquareTableBlockOf and KingNodeOf assert a real piece
    // type and colour.
    if (row.side == 0) {
        kind.squareTable = Brd.EmptySquareTable;
        kind.enemyKing = EmptyNode;
    } else {
        // Both colours share one block of 128 entries, since indices with the bit of value 8 set
        // are no squares: for square 20 White reads entry 20 and Black entry 28.
        kind.squareTable = SquareTableBlockOf(row.type) + (row.side == Black ? 8 : 0);
        kind.enemyKing = KingNodeOf(-row.side);
    }
    kind.keyTable = nullptr;
    kind.onBoard = 0;
    kind.currentValue = 0;
    return kind;
}

// The initial kind code of each NodePool index.
int InitialKindCode(int index) {
    static const int8_t Codes[NodePoolSize] = {
        0, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6,
        7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 9, 9, 10, 10, 11, 12};
    return Codes[index];
}

void ResetListHead(SideInfo& side) {
    side.head.SetKind(EmptyKind);
    side.head.next = EmptyNode;
    side.head.prev = EmptyNode;
    side.head.square = NoSquare;
    side.head.score = 0;
    side.head.colour = 0;
}

// What the module holds when it is loaded: the thirteen kinds, white as the
// engine's colour, the random generator at 1, everything else zero. The
// board itself is set up by ResetBoardModel.
BoardState LoadTimeState() {
    // MakeKind stores addresses inside Brd, not inside this local record, so the links stay right
    // when the result becomes Brd.
    BoardState state{};
    for (int code = 0; code < 13; ++code) state.KindByCode[code] = MakeKind(code);
    state.EngineColour = White;
    state.RandomState = 1;
    return state;
}

}  // namespace

BoardState Brd = LoadTimeState();

void ResetBoardModel() {
    ResetListHead(Brd.WhiteSide);
    ResetListHead(Brd.BlackSide);
    Brd.WhiteSide.opponent = &Brd.BlackSide;
    Brd.BlackSide.opponent = &Brd.WhiteSide;
    Brd.WhiteSide.lineFlagMask = ~LineFlag::WhiteCaptureAllowance;
    Brd.BlackSide.lineFlagMask = ~LineFlag::BlackCaptureAllowance;

    // The whole storage gets the border first, then the 64 squares and NoSquare are cut out of it;
    // in the other order the fill would wipe them.
    for (PieceNode*& entry : Brd.BoardStorage) entry = &Brd.BorderNode;
    for (int s = 0; s < 128; ++s)
        if (IsOnBoard(s)) Board[s] = EmptyNode;
    Board[NoSquare] = EmptyNode;

    for (int i = 0; i < NodePoolSize; ++i) {
        PieceNode& node = Brd.NodePool[i];
        node.SetKind(&Brd.KindByCode[InitialKindCode(i)]);
        node.square = NoSquare;
        node.score = 0;
        node.colour = 0;
        node.next = EmptyNode;
        node.prev = EmptyNode;
    }
    // Must follow the loop, which gives EmptyNode its kind. The copy has the same empty contents
    // but another address, so a pointer comparison tells the edge from an empty square.
    Brd.BorderNode = *EmptyNode;
    Brd.Occupancy = OccupancySets{};
}

void BuildPieceLists() {
    PieceNode* last = &Brd.WhiteSide.head;
    for (int i = 17; i <= 32; ++i) {
        PieceNode* node = &Brd.NodePool[i];
        if (node->colour == 0) continue;
        // The first piece's prev is the list head, so UnlinkNode and RelinkNode need no special
        // case for it.
        node->prev = last;
        last->next = node;
        last = node;
    }
    last->next = EmptyNode;
    last = &Brd.BlackSide.head;
    for (int i = 15; i >= 0; --i) {
        PieceNode* node = &Brd.NodePool[i];
        if (node->colour == 0) continue;
        node->prev = last;
        last->next = node;
        last = node;
    }
    last->next = EmptyNode;
    RebuildOccupancy();
}

OccupancySets OccupancyFromLists() {
    OccupancySets sets{};
    for (int colour : {White, Black}) {
        for (const PieceNode* node : PiecesOf(colour)) {
            sets.all |= SquareBit(node->square);
            sets.byCode[node->code] |= SquareBit(node->square);
        }
    }
    return sets;
}

namespace {

bool LacksMatingMaterial(int colour) {
    int pawns = KindOf(PawnType, colour)->onBoard;
    int rooks = KindOf(RookType, colour)->onBoard;
    int queens = KindOf(QueenType, colour)->onBoard;
    int bishops = KindOf(BishopType, colour)->onBoard;
    int knights = KindOf(KnightType, colour)->onBoard;
    if (pawns + rooks + queens != 0) return false;
    // Two knights or a single bishop are too little to win; a bishop and a knight, or two bishops,
    // make 2 minor pieces with a bishop among them and are enough.
    return (bishops == 0 && knights <= 2) || bishops + knights <= 1;
}

}  // namespace

int32_t MatingMaterialFlags() {
    return (LacksMatingMaterial(White) ? LineFlag::WhiteCannotWin : 0) |
           (LacksMatingMaterial(Black) ? LineFlag::BlackCannotWin : 0);
}

}  // namespace vigil
