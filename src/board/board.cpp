/*
 * Sets up the board model and derives facts from its piece lists and counters. LoadBoardState
 * clears the record and builds the thirteen kinds, and ResetBoardModel then gives every node, list
 * head and board entry its empty state. BuildPieceLists comes last, once nodes have been given a
 * colour and a square, because it links just the coloured nodes and takes the occupancy sets from
 * them. MatingMaterialFlags stands apart and reads the onBoard counters of the kinds.
 */
#include "board/board.h"

#include <cstring>
#include <initializer_list>

#include "board/geometry.h"

namespace vigil {

namespace {

// The lines overlap in one array: entries 0-3 are the rook's, 4-7 the bishop's, and king and queen
// take all of 0-7. The order of Directions must keep this split.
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

// The row number is the kind code, so KindOf depends on this order: a white rook is row 10, a
// black one row 12 - 10 = 2. Pawns have a different attack bit for each colour because they
// capture in one direction only; their null directions mean that no direction loop may run on
// them.
const KindRow KindRows[13] = {
    {KingType, 12, 'k', Black, 1, 14000, KingLines, KingLines + 7},
    {QueenType, 11, 'q', Black, 2, QueenValue, KingLines, KingLines + 7},
    {RookType, 10, 'r', Black, 4, 306, RookLines, RookLines + 3},
    {BishopType, 9, 'b', Black, 8, 205, BishopLines, BishopLines + 3},
    {KnightType, 9, 'n', Black, 16, 191, KnightJumps, KnightJumps + 7},
    {PawnType, 7, 'p', Black, 64, 52, nullptr, nullptr},
    {EmptyType, 6, 'E', 0, 0, 0, nullptr, nullptr},
    {PawnType, 7, 'P', White, 32, 52, nullptr, nullptr},
    {KnightType, 9, 'N', White, 16, 191, KnightJumps, KnightJumps + 7},
    {BishopType, 9, 'B', White, 8, 205, BishopLines, BishopLines + 3},
    {RookType, 10, 'R', White, 4, 306, RookLines, RookLines + 3},
    {QueenType, 11, 'Q', White, 2, QueenValue, KingLines, KingLines + 7},
    {KingType, 12, 'K', White, 1, 14000, KingLines, KingLines + 7},
};

// Takes addresses inside cx.board but reads nothing through them, so it can run before the nodes
// are set up. The result belongs to this context alone.
PieceKind MakeKind(BoardContext& cx, int code) {
    const KindRow& row = KindRows[code];
    PieceKind kind{};
    kind.kindLink = code < 12 ? &cx.board.KindByCode[code + 1] : nullptr;
    kind.code = code;
    kind.type = row.type;
    kind.pieceClass = row.pieceClass;
    kind.letter = row.letter;
    kind.side = row.side;
    kind.attackBit = row.attackBit;
    kind.baseValue = row.baseValue;
    kind.firstDirection = row.first;
    kind.lastDirection = row.last;
    // The empty kind has no piece type, and SquareTableBlockOf and KingNodeOf would assert on it,
    // so it gets its own table and the empty node.
    if (row.side == 0) {
        kind.squareTable = cx.board.EmptySquareTable;
        kind.enemyKing = cx.board.EmptyNode();
    } else {
        // Black's table starts 8 entries in, on the half of each 0x88 row that no real square
        // uses: for square 0x34 white reads block[0x34] and black block[0x3c].
        kind.squareTable = cx.board.SquareTableBlockOf(row.type) + (row.side == Black ? 8 : 0);
        kind.enemyKing = cx.board.KingNodeOf(-row.side);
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

// The head carries the empty kind and colour 0, and a next link to the empty node means an empty
// list.
void ResetListHead(BoardContext& cx, SideInfo& side) {
    side.head.SetKind(cx.board.EmptyKind());
    side.head.next = cx.board.EmptyNode();
    side.head.prev = cx.board.EmptyNode();
    side.head.square = NoSquare;
    side.head.score = 0;
    side.head.colour = 0;
}

}  // namespace

void LoadBoardState(BoardContext& cx) {
    // Clearing must come first, since it would wipe the kinds.
    cx.board = BoardState{};
    for (int code = 0; code < 13; ++code) cx.board.KindByCode[code] = MakeKind(cx, code);
    cx.board.EngineColour = White;
}

// Needs the kinds of LoadBoardState, because SetKind copies their fields into each node.
void ResetBoardModel(BoardContext& cx) {
    ResetListHead(cx, cx.board.WhiteSide);
    ResetListHead(cx, cx.board.BlackSide);
    cx.board.WhiteSide.opponent = &cx.board.BlackSide;
    cx.board.BlackSide.opponent = &cx.board.WhiteSide;
    cx.board.WhiteSide.lineFlagMask = ~LineFlag::WhiteCaptureAllowance;
    cx.board.BlackSide.lineFlagMask = ~LineFlag::BlackCaptureAllowance;

    // Fill everything with the border first, then overwrite the real squares and NoSquare; the
    // other order would lose them.
    for (PieceNode*& entry : cx.board.Board.storage) entry = &cx.board.BorderNode;
    for (int s = 0; s < 128; ++s)
        if (IsOnBoard(s)) cx.board.Board[s] = cx.board.EmptyNode();
    cx.board.Board[NoSquare] = cx.board.EmptyNode();

    for (int i = 0; i < NodePoolSize; ++i) {
        PieceNode& node = cx.board.NodePool[i];
        // This also turns a promoted pawn's node back into a pawn. Colour 0 below marks the node
        // as free.
        node.SetKind(&cx.board.KindByCode[InitialKindCode(i)]);
        node.square = NoSquare;
        node.score = 0;
        node.colour = 0;
        node.next = cx.board.EmptyNode();
        node.prev = cx.board.EmptyNode();
    }
    // Copied after the loop, when the empty node has its final kind and links.
    cx.board.BorderNode = *cx.board.EmptyNode();
    cx.board.Occupancy = OccupancySets{};
}

// White's pool indices rise and black's fall from pawns to king, which puts the cheapest pieces
// first. With white nodes 17, 20 and 32 in use, the list runs head, 17, 20, 32, empty node; with
// none, the head points straight to the empty node.
void BuildPieceLists(BoardContext& cx) {
    PieceNode* last = &cx.board.WhiteSide.head;
    for (int i = 17; i <= 32; ++i) {
        PieceNode* node = &cx.board.NodePool[i];
        if (node->colour == 0) continue;
        node->prev = last;
        last->next = node;
        last = node;
    }
    last->next = cx.board.EmptyNode();
    last = &cx.board.BlackSide.head;
    for (int i = 15; i >= 0; --i) {
        PieceNode* node = &cx.board.NodePool[i];
        if (node->colour == 0) continue;
        node->prev = last;
        last->next = node;
        last = node;
    }
    last->next = cx.board.EmptyNode();
    RebuildOccupancy(cx);
}

// Reads the lists alone, not the board or the sets already held, so the result can serve as an
// independent check of them.
OccupancySets OccupancyFromLists(BoardContext& cx) {
    OccupancySets sets{};
    for (int colour : {White, Black}) {
        for (const PieceNode* node : cx.board.PiecesOf(colour)) {
            sets.all |= SquareBit(node->square);
            sets.byCode[node->code] |= SquareBit(node->square);
        }
    }
    return sets;
}

namespace {

// A bare king, one minor piece or two knights give true; bishop and knight, two bishops or three
// knights give false. The enemy's material plays no part.
bool LacksMatingMaterial(BoardContext& cx, int colour) {
    int pawns = cx.board.KindOf(PawnType, colour)->onBoard;
    int rooks = cx.board.KindOf(RookType, colour)->onBoard;
    int queens = cx.board.KindOf(QueenType, colour)->onBoard;
    int bishops = cx.board.KindOf(BishopType, colour)->onBoard;
    int knights = cx.board.KindOf(KnightType, colour)->onBoard;
    if (pawns + rooks + queens != 0) return false;
    return (bishops == 0 && knights <= 2) || bishops + knights <= 1;
}

}  // namespace

int32_t MatingMaterialFlags(BoardContext& cx) {
    return (LacksMatingMaterial(cx, White) ? LineFlag::WhiteCannotWin : 0) |
           (LacksMatingMaterial(cx, Black) ? LineFlag::BlackCannotWin : 0);
}

}  // namespace vigil
