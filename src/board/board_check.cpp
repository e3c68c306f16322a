/*
 * Checks the board model against itself and reports the first fault as text, with an empty string
 * for success. BoardIsOk tests the sentinels, walks both lists, and then compares nodes, board,
 * counters and occupancy sets with what the lists hold. ComputeHashKey and SearchNodeIsOk do the
 * same for a search node's key. CaptureBoardState and CompareBoardStates work as a pair around an
 * operation that should leave the board unchanged. ScorePiecesFromTables is the one function here
 * that writes to the model.
 */
#include "board/board_check.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "board/board.h"
#include "board/incremental.h"

namespace vigil {

namespace {

// The arguments arrive as long, so formats must use %ld or %lx whatever the type of the value
// passed. A format may use fewer than three of them; text beyond 159 characters is cut off.
std::string Describe(const char* format, long a = 0, long b = 0, long c = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// Gives -1 for a node outside the pool, such as a list head or BorderNode, so callers must test
// the result before they use it as an index.
int NodeIndex(BoardContext& cx, const PieceNode* node) {
    if (node >= cx.board.NodePool && node < cx.board.NodePool + NodePoolSize) return static_cast<int>(node - cx.board.NodePool);
    return -1;
}

// The kind attributes a node copies from its kind (onBoard and currentValue
// excepted: their copies are never read).
bool CopyMatchesKind(const PieceNode& node) {
    // A field changed in the kind record, for example keyTable, leaves the copies in its nodes
    // stale until RefreshCopy runs on each of them.
    const PieceKind& kind = *node.kind;
    return node.kindLink == kind.kindLink && node.code == kind.code && node.type == kind.type &&
           node.pieceClass == kind.pieceClass && node.letter == kind.letter && node.side == kind.side &&
           node.attackBit == kind.attackBit && node.baseValue == kind.baseValue &&
           node.firstDirection == kind.firstDirection && node.lastDirection == kind.lastDirection &&
           node.squareTable == kind.squareTable && node.enemyKing == kind.enemyKing && node.keyTable == kind.keyTable;
}

// The empty node's prev is left untested on purpose: UnlinkNode and RelinkNode write to it
// whenever they handle the last piece of a list.
std::string CheckSentinels(BoardContext& cx) {
    if (cx.board.EmptyNode()->colour != 0 || cx.board.EmptyNode()->kind != cx.board.EmptyKind() || cx.board.EmptyNode()->next != cx.board.EmptyNode())
        return "cx.board.EmptyNode() is not an empty sentinel";
    if (cx.board.EmptyNode()->score != 0) return Describe("cx.board.EmptyNode() has score %ld", cx.board.EmptyNode()->score);
    if (cx.board.BorderNode.colour != 0 || cx.board.BorderNode.code != EmptyCode) return "BorderNode is not an empty sentinel";
    // Covers every index the array accepts. Real squares are skipped here and compared with the
    // lists later.
    for (int index = -128; index <= 255; ++index) {
        if (IsOnBoard(index)) continue;
        // NoSquare is off the board but holds the empty node, so a null move finds "nothing" to
        // move there.
        PieceNode* expected = index == NoSquare ? cx.board.EmptyNode() : &cx.board.BorderNode;
        if (cx.board.Board[index] != expected) return Describe("off-board entry %ld is not its sentinel", index);
    }
    return {};
}

// Walks one colour's list: links, colours, squares and kinds.
std::string CheckList(BoardContext& cx, int colour, bool inList[NodePoolSize], int& length) {
    const SideInfo* side = cx.board.SideInfoOf(colour);
    if (side->head.prev != cx.board.EmptyNode()) return Describe("list head of colour %ld has a prev", colour);
    // The first node must link back to the head. The pool order test further down skips that first
    // node, as the head has no pool index. After it the index step times the colour must be
    // positive: white 17 to 20 gives 3, and black 15 to 12 gives -1 * -3 = 3.
    const PieceNode* previous = &side->head;
    length = 0;
    for (const PieceNode* node = side->head.next; node != cx.board.EmptyNode(); node = node->next) {
        int index = NodeIndex(cx, node);
        // Must precede the use of inList, which an index of -1 would read out of bounds.
        if (index < 0 || node == cx.board.EmptyNode()) return Describe("list of colour %ld holds a foreign node", colour);
        // Both colours share inList, so this finds a node linked into both lists as well as a loop
        // within one. It also guarantees that the walk ends when the links are damaged.
        if (inList[index]) return Describe("node %ld appears twice in the lists", index);
        inList[index] = true;
        if (++length > 16) return Describe("list of colour %ld is longer than 16", colour);
        if (node->prev != previous) return Describe("node %ld has a wrong prev link", index);
        // The node's own colour and the side of its kind are set separately, so both are compared.
        if (node->colour != colour || node->kind->side != colour)
            return Describe("node %ld in list of colour %ld has another colour", index, colour);
        if (!IsOnBoard(node->square)) return Describe("node %ld in a list stands off the board (%ld)", index, node->square);
        // Two nodes that claim the same square cannot both pass, since the board entry holds only
        // one pointer.
        if (cx.board.Board[node->square] != node) return Describe("board entry %ld does not hold its node %ld", node->square, index);
        if (!CopyMatchesKind(*node)) return Describe("node %ld has a stale kind copy", index);
        // The attack tests find the first attacker in list order from the
        // nodes' places in the pool: white ascending, black descending.
        if (previous != &side->head && colour * (index - NodeIndex(cx, previous)) <= 0)
            return Describe("node %ld follows node %ld out of pool order", index, NodeIndex(cx, previous));
        previous = node;
    }
    return {};
}

// Kings, queens and rooks must keep their kind even while free or captured, because code such as
// KingNodeOf finds a piece by its fixed pool index. Pawn nodes are left out, since a promotion
// changes their kind.
std::string CheckNodeRoles(BoardContext& cx) {
    if (cx.board.NodePool[0].kind != cx.board.BlackKingKind() || cx.board.NodePool[32].kind != cx.board.WhiteKingKind()) return "a king node holds another kind";
    if (cx.board.NodePool[1].kind != cx.board.BlackQueenKind() || cx.board.NodePool[31].kind != cx.board.WhiteQueenKind()) return "a queen node holds another kind";
    for (int index : {2, 3})
        if (cx.board.NodePool[index].kind != cx.board.BlackRookKind()) return Describe("rook node %ld holds another kind", index);
    for (int index : {29, 30})
        if (cx.board.NodePool[index].kind != cx.board.WhiteRookKind()) return Describe("rook node %ld holds another kind", index);
    return {};
}

// Looks at the nodes the list walks did not reach, then goes from the board back to the lists.
// inList must already hold the marks of both colours.
std::string CheckNodesAndBoard(BoardContext& cx, const bool inList[NodePoolSize]) {
    for (int index = 0; index < NodePoolSize; ++index) {
        const PieceNode& node = cx.board.NodePool[index];
        // The empty node is in no list and stands on many squares; CheckSentinels deals with it.
        if (index == 16 || inList[index]) continue;
        // Free, or captured with its square moved off the files.
        if (node.colour == 0) {
            if (node.square != NoSquare) return Describe("free node %ld stands on %ld", index, node.square);
        } else if ((node.square & 8) == 0) {
            // A captured node keeps its colour, but its square must have bit 8 set: 0x3c passes,
            // while 0x34 would still name a real square.
            return Describe("node %ld is in no list but on square %ld", index, node.square);
        }
    }
    for (int s = 0; s < 128; ++s) {
        if (!IsOnBoard(s) || cx.board.Board[s] == cx.board.EmptyNode()) continue;
        // A BorderNode on a real square gets index -1 and is reported here too.
        int index = NodeIndex(cx, cx.board.Board[s]);
        if (index < 0 || !inList[index]) return Describe("square %ld holds a node that is in no list", s);
    }
    return CheckNodeRoles(cx);
}

// Recounts everything from the lists and compares it with the counters that are kept from move to
// move. The lists must have passed CheckList, since this walk has no guard against bad links.
std::string CheckCounters(BoardContext& cx) {
    int32_t onBoard[13] = {};
    FileCounts pawns[2] = {};
    int32_t nonPawnMaterial = 0, pieceTotal = 0;
    for (int colour : {White, Black}) {
        for (PieceNode* node : cx.board.PiecesOf(colour)) {
            onBoard[node->kind->code] += 1;
            pieceTotal += 1;
            // The low three bits of a 0x88 square are its file: 0x34 & 7 = 4. Kings count in
            // pieceTotal but not in nonPawnMaterial.
            if (node->type == PawnType)
                pawns[colour > 0 ? 0 : 1][node->square & 7] += 1;
            else if (node->type != KingType)
                nonPawnMaterial += node->baseValue;
        }
    }
    // Code 6 is included: the lists hold no empty nodes, so the empty kind's onBoard must be 0.
    for (int code = 0; code < 13; ++code)
        if (cx.board.KindByCode[code].onBoard != onBoard[code])
            return Describe("kind %ld has onBoard %ld, counted %ld", code, cx.board.KindByCode[code].onBoard, onBoard[code]);
    for (int colour : {White, Black}) {
        const FileCounts& held = cx.board.SideInfoOf(colour)->pawnsOnFile;
        const FileCounts& counted = pawns[colour > 0 ? 0 : 1];
        // Files -1 and 8 are never counted above, so the comparison also proves that the outer
        // entries are still 0.
        for (int file = -1; file <= 8; ++file)
            if (held[file] != counted[file])
                return Describe("pawnsOnFile of colour %ld, file %ld is %ld", colour, file, held[file]);
    }
    if (cx.board.NonPawnMaterial != nonPawnMaterial)
        return Describe("NonPawnMaterial is %ld, counted %ld", cx.board.NonPawnMaterial, nonPawnMaterial);
    if (cx.board.PieceTotal != pieceTotal) return Describe("PieceTotal is %ld, counted %ld", cx.board.PieceTotal, pieceTotal);
    return {};
}

// The first set in which two OccupancySets differ, named with `how`
// ("differs from the board", "changed"); "" when they are equal.
std::string OccupancyDifference(const OccupancySets& a, const OccupancySets& b, const char* how) {
    // The set of all pieces comes first, so a wrong square is reported as such before any single
    // kind is named.
    if (a.all != b.all) return std::string("the occupied set ") + how;
    for (int code = 0; code < static_cast<int>(std::size(a.byCode)); ++code)
        if (a.byCode[code] != b.byCode[code]) return Describe("the set of kind %ld ", code) + how;
    return {};
}

// The occupancy sets recomputed from the lists must equal those kept by the moves.
std::string CheckOccupancy(BoardContext& cx) { return OccupancyDifference(cx.board.Occupancy, OccupancyFromLists(cx), "differs from the board"); }

// The empty node's prev may differ after a capture is taken back: unlinking and relinking the last
// piece leaves that piece in it, whatever was there before. The copies of onBoard and currentValue
// are also left out; CompareBoardStates takes those from the kind records.
bool SameNode(const PieceNode& a, const PieceNode& b, bool isEmptyNode) {
    return a.next == b.next && (isEmptyNode || a.prev == b.prev) && a.square == b.square && a.score == b.score &&
           a.colour == b.colour && a.kind == b.kind && a.kindLink == b.kindLink && a.code == b.code &&
           a.type == b.type && a.pieceClass == b.pieceClass && a.letter == b.letter && a.side == b.side &&
           a.attackBit == b.attackBit && a.baseValue == b.baseValue && a.firstDirection == b.firstDirection &&
           a.lastDirection == b.lastDirection && a.squareTable == b.squareTable && a.enemyKing == b.enemyKing &&
           a.keyTable == b.keyTable;
}

}  // namespace

// The order matters. The list walks stop at the empty node, so the sentinels are tested first, and
// the later checks follow the lists without guards, so the links must be proved before them.
std::string BoardIsOk(BoardContext& cx) {
    if (std::string fault = CheckSentinels(cx); !fault.empty()) return fault;
    bool inList[NodePoolSize] = {};
    int whiteLength = 0, blackLength = 0;
    if (std::string fault = CheckList(cx, White, inList, whiteLength); !fault.empty()) return fault;
    if (std::string fault = CheckList(cx, Black, inList, blackLength); !fault.empty()) return fault;
    if (std::string fault = CheckNodesAndBoard(cx, inList); !fault.empty()) return fault;
    if (std::string fault = CheckCounters(cx); !fault.empty()) return fault;
    return CheckOccupancy(cx);
}

// Covers piece placement and the side to move, nothing else. XOR makes the order of the pieces
// irrelevant. The kinds need their key tables, which are null until a new game, if any piece is in
// a list; with empty lists only the side bit can be set.
HashKey ComputeHashKey(BoardContext& cx, int sideToMove) {
    // Only black to move sets the bit, and only in the key part; the check part depends on the
    // pieces alone.
    HashKey key{sideToMove == Black ? SideToMoveKeyBit : 0u, 0};
    for (int colour : {White, Black}) {
        for (PieceNode* node : cx.board.PiecesOf(colour)) {
            key.key ^= node->keyTable[node->square].key;
            key.check ^= node->keyTable[node->square].check;
        }
    }
    return key;
}

std::string SearchNodeIsOk(BoardContext& cx, const SearchNode& node) {
    // Tested first because SideInfoOf and the key below need a valid colour.
    if ((node.side != White && node.side != Black) || node.otherSide != -node.side)
        return Describe("node has side %ld and otherSide %ld", node.side, node.otherSide);
    if (node.sideInfo != cx.board.SideInfoOf(node.side)) return "node's sideInfo is not its side's";
    // Computed from the lists, so a difference means either a wrong key or a wrong list; run
    // BoardIsOk first to tell them apart.
    HashKey expected = ComputeHashKey(cx, node.side);
    if (node.key != expected.key || node.check != expected.check)
        return Describe("node's HashKey %08lx/%04lx differs from the placement's %08lx", node.key, node.check,
                        expected.key);
    return {};
}

// Overwrites the score of every listed piece. Scores hold the material value together with the
// square's value, so they go out of date when the tables or a kind's currentValue change.
void ScorePiecesFromTables(BoardContext& cx) {
    for (int colour : {White, Black}) {
        for (PieceNode* node : cx.board.PiecesOf(colour)) {
            if (node->type == RookType)
                RescoreRook(cx, node);
            else
                node->score = node->squareTable[node->square] + node->kind->currentValue;
        }
    }
}

// The snapshot keeps raw pointers into this context, so it can be compared only with another one
// from the same context. It is not a full copy: the root node, the piece-square tables and the
// evaluation's terms are among the things left out.
void CaptureBoardState(BoardContext& cx, BoardSnapshot& state) {
    std::memcpy(state.board, cx.board.Board.storage, sizeof state.board);
    for (int i = 0; i < NodePoolSize; ++i) state.nodes[i] = cx.board.NodePool[i];
    state.heads[0] = cx.board.WhiteSide.head;
    state.heads[1] = cx.board.BlackSide.head;
    for (int code = 0; code < 13; ++code) {
        // Taken from the kind records, where the current numbers are kept.
        state.onBoard[code] = cx.board.KindByCode[code].onBoard;
        state.currentValue[code] = cx.board.KindByCode[code].currentValue;
    }
    state.pawnsOnFile[0] = cx.board.WhiteSide.pawnsOnFile;
    state.pawnsOnFile[1] = cx.board.BlackSide.pawnsOnFile;
    state.nonPawnMaterial = cx.board.NonPawnMaterial;
    state.pieceTotal = cx.board.PieceTotal;
    state.occupancy = cx.board.Occupancy;
}

// Returns the first difference, or an empty string. The board comes first, so a piece left on the
// wrong square is reported by its square rather than by a counter.
std::string CompareBoardStates(const BoardSnapshot& before, const BoardSnapshot& after) {
    // Subtracting 128 turns the storage index back into a square: entry 180 is reported as 52,
    // which is 0x34.
    for (int i = 0; i < 384; ++i)
        if (before.board[i] != after.board[i]) return Describe("board entry %ld changed", i - 128);
    for (int i = 0; i < NodePoolSize; ++i)
        if (!SameNode(before.nodes[i], after.nodes[i], i == 16)) return Describe("node %ld changed", i);
    // Only the links of a head are compared, as they alone tie it to its list.
    for (int i = 0; i < 2; ++i)
        if (before.heads[i].next != after.heads[i].next || before.heads[i].prev != after.heads[i].prev)
            return Describe("list head %ld changed", i);
    for (int code = 0; code < 13; ++code) {
        if (before.onBoard[code] != after.onBoard[code]) return Describe("onBoard of kind %ld changed", code);
        if (before.currentValue[code] != after.currentValue[code])
            return Describe("currentValue of kind %ld changed", code);
    }
    for (int i = 0; i < 2; ++i)
        for (int file = -1; file <= 8; ++file)
            if (before.pawnsOnFile[i][file] != after.pawnsOnFile[i][file])
                return Describe("pawnsOnFile of side %ld, file %ld changed", i, file);
    if (before.nonPawnMaterial != after.nonPawnMaterial) return "NonPawnMaterial changed";
    if (before.pieceTotal != after.pieceTotal) return "PieceTotal changed";
    return OccupancyDifference(before.occupancy, after.occupancy, "changed");
}

}  // namespace vigil
