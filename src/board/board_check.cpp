/*
 * Tests the global board against itself: one position is held as board pointers, piece lists, kind
 * copies, counters, occupancy sets and a hash key, and these are recomputed or compared with one
 * another. A test returns an empty string when it finds nothing, otherwise a text for the first
 * fault it meets. BoardIsOk keeps a fixed order, because the list walks rely on the sentinels and
 * the later tests on lists already checked. Separately, two snapshots of the state can be
 * compared, so that a move and its undoing can be tested.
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

// The arguments arrive as long, so formats must use %ld or %lx whatever type the caller holds.
// Arguments the format does not use are ignored, and text past 159 characters is cut off.
std::string Describe(const char* format, long a = 0, long b = 0, long c = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

int NodeIndex(const PieceNode* node) {
    if (node >= Brd.NodePool && node < Brd.NodePool + NodePoolSize) return static_cast<int>(node - Brd.NodePool);
    return -1;
}

// The kind attributes a node copies from its kind (onBoard and currentValue
// excepted: their copies are never read).
bool CopyMatchesKind(const PieceNode& node) {
    const PieceKind& kind = *node.kind;
    return node.kindLink == kind.kindLink && node.code == kind.code && node.type == kind.type &&
           node.pieceClass == kind.pieceClass && node.letter == kind.letter && node.side == kind.side &&
           node.attackBit == kind.attackBit && node.baseValue == kind.baseValue &&
           node.firstDirection == kind.firstDirection && node.lastDirection == kind.lastDirection &&
           node.squareTable == kind.squareTable && node.enemyKing == kind.enemyKing && node.keyTable == kind.keyTable;
}

std::string CheckSentinels() {
    // List walks stop at EmptyNode, which is its own successor, so it must never lead elsewhere.
    // Its prev is not tested, because unlinking the last node of a list writes to it.
    if (EmptyNode->colour != 0 || EmptyNode->kind != EmptyKind || EmptyNode->next != EmptyNode)
        return "EmptyNode is not an empty sentinel";
    if (EmptyNode->score != 0) return Describe("EmptyNode has score %ld", EmptyNode->score);
    if (Brd.BorderNode.colour != 0 || Brd.BorderNode.code != EmptyCode) return "BorderNode is not an empty sentinel";
    for (int index = -128; index <= 255; ++index) {
        if (IsOnBoard(index)) continue;
        PieceNode* expected = index == NoSquare ? EmptyNode : &Brd.BorderNode;
        if (Board[index] != expected) return Describe("off-board entry %ld is not its sentinel", index);
    }
    return {};
}

// Walks one colour's list: links, colours, squares and kinds.
std::string CheckList(int colour, bool inList[NodePoolSize], int& length) {
    const SideInfo* side = SideInfoOf(colour);
    if (side->head.prev != EmptyNode) return Describe("list head of colour %ld has a prev", colour);
    const PieceNode* previous = &side->head;
    length = 0;
    for (const PieceNode* node = side->head.next; node != EmptyNode; node = node->next) {
        // The index is worked out from the address alone, so a foreign pointer is reported before
        // anything is read through it.
        int index = NodeIndex(node);
        if (index < 0 || node == EmptyNode) return Describe("list of colour %ld holds a foreign node", colour);
        // The marks are shared by the calls for both colours, so this catches a node that is in
        // both lists as well as a loop within one.
        if (inList[index]) return Describe("node %ld appears twice in the lists", index);
        inList[index] = true;
        if (++length > 16) return Describe("list of colour %ld is longer than 16", colour);
        if (node->prev != previous) return Describe("node %ld has a wrong prev link", index);
        if (node->colour != colour || node->kind->side != colour)
            return Describe("node %ld in list of colour %ld has another colour", index, colour);
        if (!IsOnBoard(node->square)) return Describe("node %ld in a list stands off the board (%ld)", index, node->square);
        // Ties list and board together: two nodes claiming one square cannot both pass, since the
        // entry holds a single pointer.
        if (Board[node->square] != node) return Describe("board entry %ld does not hold its node %ld", node->square, index);
        if (!CopyMatchesKind(*node)) return Describe("node %ld has a stale kind copy", index);
        // The attack tests find the first attacker in list order from the
        // nodes' places in the pool: white ascending, black descending.
        if (previous != &side->head && colour * (index - NodeIndex(previous)) <= 0)
            return Describe("node %ld follows node %ld out of pool order", index, NodeIndex(previous));
        // The order test above serves both colours through its factor: White going from 20 to 23
        // gives 1 * 3 = 3, Black going from 12 to 9 gives -1 * -3 = 3, and both pass. The head is
        // exempt because it has no pool index.
        previous = node;
    }
    return {};
}

// King, queen and rook nodes must hold their own kind even when captured or free, since the pool
// index stands for the role. Pawn, bishop and knight nodes are not tested, so a pawn node that has
// taken another kind passes.
std::string CheckNodeRoles() {
    if (Brd.NodePool[0].kind != BlackKingKind || Brd.NodePool[32].kind != WhiteKingKind) return "a king node holds another kind";
    if (Brd.NodePool[1].kind != BlackQueenKind || Brd.NodePool[31].kind != WhiteQueenKind) return "a queen node holds another kind";
    for (int index : {2, 3})
        if (Brd.NodePool[index].kind != BlackRookKind) return Describe("rook node %ld holds another kind", index);
    for (int index : {29, 30})
        if (Brd.NodePool[index].kind != WhiteRookKind) return Describe("rook node %ld holds another kind", index);
    return {};
}

std::string CheckNodesAndBoard(const bool inList[NodePoolSize]) {
    for (int index = 0; index < NodePoolSize; ++index) {
        const PieceNode& node = Brd.NodePool[index];
        if (index == 16 || inList[index]) continue;
        // Free, or captured with its square moved off the files.
        if (node.colour == 0) {
            if (node.square != NoSquare) return Describe("free node %ld stands on %ld", index, node.square);
        } else if ((node.square & 8) == 0) {
            // A captured node keeps its colour, but its square must have the bit of value 8 set:
            // 60 passes, while 52 is a real square and fails.
            return Describe("node %ld is in no list but on square %ld", index, node.square);
        }
    }
    for (int s = 0; s < 128; ++s) {
        if (!IsOnBoard(s) || Board[s] == EmptyNode) continue;
        // The reverse of the test in CheckList, from the board to the lists. It finds a captured
        // or free node still left on a square; a border entry there gives index -1 and fails too.
        int index = NodeIndex(Board[s]);
        if (index < 0 || !inList[index]) return Describe("square %ld holds a node that is in no list", s);
    }
    return CheckNodeRoles();
}

std::string CheckCounters() {
    int32_t onBoard[13] = {};
    FileCounts pawns[2] = {};
    int32_t nonPawnMaterial = 0, pieceTotal = 0;
    for (int colour : {White, Black}) {
        for (PieceNode* node : PiecesOf(colour)) {
            onBoard[node->kind->code] += 1;
            pieceTotal += 1;
            if (node->type == PawnType)
                pawns[colour > 0 ? 0 : 1][node->square & 7] += 1;
            else if (node->type != KingType)
                nonPawnMaterial += node->baseValue;
        }
    }
    for (int code = 0; code < 13; ++code)
        if (Brd.KindByCode[code].onBoard != onBoard[code])
            return Describe("kind %ld has onBoard %ld, counted %ld", code, Brd.KindByCode[code].onBoard, onBoard[code]);
    for (int colour : {White, Black}) {
        const FileCounts& held = SideInfoOf(colour)->pawnsOnFile;
        const FileCounts& counted = pawns[colour > 0 ? 0 : 1];
        // Files -1 and 8 are never counted, so their counts stay 0 and the comparison also shows
        // that the outer entries of pawnsOnFile are still 0.
        for (int file = -1; file <= 8; ++file)
            if (held[file] != counted[file])
                return Describe("pawnsOnFile of colour %ld, file %ld is %ld", colour, file, held[file]);
    }
    if (Brd.NonPawnMaterial != nonPawnMaterial)
        return Describe("NonPawnMaterial is %ld, counted %ld", Brd.NonPawnMaterial, nonPawnMaterial);
    if (Brd.PieceTotal != pieceTotal) return Describe("PieceTotal is %ld, counted %ld", Brd.PieceTotal, pieceTotal);
    return {};
}

// The first set in which two OccupancySets differ, named with `how`
// ("differs from the board", "changed"); "" when they are equal.
std::string OccupancyDifference(const OccupancySets& a, const OccupancySets& b, const char* how) {
    if (a.all != b.all) return std::string("the occupied set ") + how;
    for (int code = 0; code < static_cast<int>(std::size(a.byCode)); ++code)
        if (a.byCode[code] != b.byCode[code]) return Describe("the set of kind %ld ", code) + how;
    return {};
}

// The occupancy sets recomputed from the lists must equal those kept by the moves.
std::string CheckOccupancy() { return OccupancyDifference(Brd.Occupancy, OccupancyFromLists(), "differs from the board"); }

bool SameNode(const PieceNode& a, const PieceNode& b, bool isEmptyNode) {
    // EmptyNode's prev may differ after a capture is taken back: if the captured node was last in
    // its list, RelinkNode leaves EmptyNode pointing at it. The node copies of onBoard and
    // currentValue are left out because the kind records hold the values that count.
    return a.next == b.next && (isEmptyNode || a.prev == b.prev) && a.square == b.square && a.score == b.score &&
           a.colour == b.colour && a.kind == b.kind && a.kindLink == b.kindLink && a.code == b.code &&
           a.type == b.type && a.pieceClass == b.pieceClass && a.letter == b.letter && a.side == b.side &&
           a.attackBit == b.attackBit && a.baseValue == b.baseValue && a.firstDirection == b.firstDirection &&
           a.lastDirection == b.lastDirection && a.squareTable == b.squareTable && a.enemyKing == b.enemyKing &&
           a.keyTable == b.keyTable;
}

}  // namespace

std::string BoardIsOk() {
    if (std::string fault = CheckSentinels(); !fault.empty()) return fault;
    // Both CheckList calls must fill this before CheckNodesAndBoard, which takes an unmarked node
    // to be captured or free.
    bool inList[NodePoolSize] = {};
    int whiteLength = 0, blackLength = 0;
    if (std::string fault = CheckList(White, inList, whiteLength); !fault.empty()) return fault;
    if (std::string fault = CheckList(Black, inList, blackLength); !fault.empty()) return fault;
    if (std::string fault = CheckNodesAndBoard(inList); !fault.empty()) return fault;
    if (std::string fault = CheckCounters(); !fault.empty()) return fault;
    return CheckOccupancy();
}

HashKey ComputeHashKey(int sideToMove) {
    // The side to move shows only in the top bit of the key part. The rest is an exclusive or over
    // the pieces, so list order does not matter, and castling rights and en passant have no part
    // in it. The kinds' key tables must be set up first, as MakeKind leaves those pointers null.
    HashKey key{sideToMove == Black ? 0x80000000u : 0u, 0};
    for (int colour : {White, Black}) {
        for (PieceNode* node : PiecesOf(colour)) {
            key.key ^= node->keyTable[node->square].key;
            key.check ^= node->keyTable[node->square].check;
        }
    }
    return key;
}

std::string SearchNodeIsOk(const SearchNode& node) {
    if ((node.side != White && node.side != Black) || node.otherSide != -node.side)
        return Describe("node has side %ld and otherSide %ld", node.side, node.otherSide);
    if (node.sideInfo != SideInfoOf(node.side)) return "node's sideInfo is not its side's";
    HashKey expected = ComputeHashKey(node.side);
    if (node.key != expected.key || node.check != expected.check)
        return Describe("node's HashKey %08lx/%04lx differs from the placement's %08lx", node.key, node.check,
                        expected.key);
    return {};
}

void ScorePiecesFromTables() {
    for (int colour : {White, Black}) {
        for (PieceNode* node : PiecesOf(colour)) {
            // A rook's score is left to RescoreRook. For the others currentValue is read from the
            // kind record, because the node's copy may be stale: a table entry of 10 and a value
            // of 200 give a score of 210.
            if (node->type == RookType)
                RescoreRook(node);
            else
                node->score = node->squareTable[node->square] + node->kind->currentValue;
        }
    }
}

void CaptureBoardState(BoardSnapshot& state) {
    std::memcpy(state.board, Brd.BoardStorage, sizeof state.board);
    // Nodes are copied by value, but the pointers inside them still lead into Brd, so two
    // snapshots can be compared pointer by pointer.
    for (int i = 0; i < NodePoolSize; ++i) state.nodes[i] = Brd.NodePool[i];
    state.heads[0] = Brd.WhiteSide.head;
    state.heads[1] = Brd.BlackSide.head;
    for (int code = 0; code < 13; ++code) {
        state.onBoard[code] = Brd.KindByCode[code].onBoard;
        state.currentValue[code] = Brd.KindByCode[code].currentValue;
    }
    state.pawnsOnFile[0] = Brd.WhiteSide.pawnsOnFile;
    state.pawnsOnFile[1] = Brd.BlackSide.pawnsOnFile;
    state.nonPawnMaterial = Brd.NonPawnMaterial;
    state.pieceTotal = Brd.PieceTotal;
    state.occupancy = Brd.Occupancy;
}

std::string CompareBoardStates(const BoardSnapshot& before, const BoardSnapshot& after) {
    // The storage index starts at 0, so 128 is taken off to name the square: entry 148 is reported
    // as 20.
    for (int i = 0; i < 384; ++i)
        if (before.board[i] != after.board[i]) return Describe("board entry %ld changed", i - 128);
    for (int i = 0; i < NodePoolSize; ++i)
        if (!SameNode(before.nodes[i], after.nodes[i], i == 16)) return Describe("node %ld changed", i);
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
