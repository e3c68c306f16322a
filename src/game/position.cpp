#include "game/position.h"

#include <cctype>
#include <initializer_list>
#include <cstring>

#include "board/board.h"
#include "search/limits.h"
#include "search/options.h"
#include "search/repetition.h"
#include "search/search_state.h"

namespace vigil {

const char StartPositionText[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq -";

void ResetGameState(GameState& game) { game = GameState{}; }

namespace {

const char* SkipSpaces(const char* p) {
    while (*p == ' ') ++p;
    return p;
}

bool FieldEndsAt(const char* p) { return *p == '\0' || *p == ' '; }

// "-" or "nil": an empty field. Returns the characters consumed, 0 if neither.
int EmptyFieldLength(const char* p) {
    if (p[0] == '-') return 1;
    if (std::strncmp(p, "nil", 3) == 0) return 3;
    return 0;
}

// Fields after the board field; fills the record or returns -1.
int ParseFields(const char* p, PositionRecord& record) {
    p = SkipSpaces(p);
    // Side to move.
    if (*p == '\0') return -1;
    int sideLetter = std::toupper(static_cast<unsigned char>(*p));
    if (sideLetter == 'W') record.side = White;
    else if (sideLetter == 'B') record.side = Black;
    else return -1;
    ++p;
    if (*p == '\0') return 0;
    if (*p != ' ') return -1;
    p = SkipSpaces(p);
    if (*p == '\0') return 0;
    // Castling rights.
    record.castling = 0;
    if (int n = EmptyFieldLength(p)) {
        p += n;
    } else {
        for (; !FieldEndsAt(p); ++p) {
            switch (*p) {
                case 'K': record.castling |= LineFlag::WhiteKingSide; break;
                case 'k': record.castling |= LineFlag::BlackKingSide; break;
                case 'Q': record.castling |= LineFlag::WhiteQueenSide; break;
                case 'q': record.castling |= LineFlag::BlackQueenSide; break;
                default: return -1;
            }
        }
    }
    if (*p == '\0') return 0;
    if (*p != ' ') return -1;
    p = SkipSpaces(p);
    if (*p == '\0') return 0;
    // En-passant square.
    if (int n = EmptyFieldLength(p)) {
        p += n;
    } else {
        // A file letter a-h and a rank digit 1-8; anything else (such as
        // "q1", which the square arithmetic alone would take for a2) is malformed.
        if (p[0] < 'a' || p[0] > 'h' || p[1] < '1' || p[1] > '8') return -1;
        record.epSquare = MakeSquare(p[0] - 'a', p[1] - '1');
        p += 2;
    }
    return FieldEndsAt(p) ? 0 : -1;
}

struct PieceCounts {
    int kings = 0, pawns = 0, extras = 0;
    int byLetter[6] = {};  // q r b n: pieces that have own nodes
};

int OwnNodeSlots(int upperLetter) {
    switch (upperLetter) {
        case 'Q': return 1;
        case 'R': case 'B': case 'N': return 2;
        default: return 0;
    }
}

// Walks the board field the way the set-up does and checks that it fits:
// eight squares per rank, eight ranks, only known letters, room in the node
// pool for every piece, one king per colour and no pawn on rank 1 or 8.
bool BoardFieldIsValid(const char* field) {
    PieceCounts counts[2];
    int placed[2][4] = {};  // Q R B N placed per colour
    int square = 0x70;
    for (const char* p = field; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isspace(c)) continue;
        if (c == '/') {
            square -= 24;
            if ((square & 15) != 0 || square < 0) return false;
            continue;
        }
        if (c >= '1' && c <= '8') {
            int count = c - '0';
            if ((square & 15) + count > 8) return false;
            square += count;
            continue;
        }
        if ((square & 15) >= 8) return false;
        int colour = std::isupper(c) ? White : Black;
        PieceCounts& own = counts[colour > 0 ? 0 : 1];
        int upper = std::toupper(c);
        if (upper == 'K') {
            ++own.kings;
        } else if (upper == 'P') {
            if (RankOf(square) == 0 || RankOf(square) == 7) return false;
            ++own.pawns;
        } else if (OwnNodeSlots(upper) > 0) {
            int slot = upper == 'Q' ? 0 : upper == 'R' ? 1 : upper == 'B' ? 2 : 3;
            int& n = placed[colour > 0 ? 0 : 1][slot];
            if (++n > OwnNodeSlots(upper)) ++own.extras;  // takes a pawn node
        } else {
            return false;
        }
        ++square;
    }
    if (square != 8) return false;
    for (const PieceCounts& own : counts)
        if (own.kings != 1 || own.pawns + own.extras > 8) return false;
    return true;
}

// The first free node among 0..15 and 17..32 whose kind letter is `letter`,
// else the first free pawn node of the colour switched to the piece's kind.
PieceNode* TakeNode(GameContext& cx, int letter, int colour) {
    for (int i = 0; i < NodePoolSize; ++i) {
        PieceNode* node = &cx.board.NodePool[i];
        if (node != cx.board.EmptyNode() && node->colour == 0 && node->letter == letter) return node;
    }
    int pawnLetter = colour > 0 ? 'P' : 'p';
    for (int i = 0; i < NodePoolSize; ++i) {
        PieceNode* node = &cx.board.NodePool[i];
        if (node->colour != 0 || node->letter != pawnLetter) continue;
        PieceKind* kind = FindPromotedKind(cx, std::toupper(letter), colour);
        if (kind == nullptr) return nullptr;
        node->SetKind(kind);
        return node;
    }
    return nullptr;
}

// Places the pieces of a board field that BoardFieldIsValid accepted.
void PlaceBoardField(GameContext& cx, SearchNode& root, const char* field) {
    int square = 0x70;
    for (const char* p = field; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isspace(c)) continue;
        if (c == '/') { square -= 24; continue; }
        if (c >= '1' && c <= '8') { square += c - '0'; continue; }
        int colour = std::isupper(c) ? White : Black;
        PieceNode* node = TakeNode(cx, c, colour);
        assert(node != nullptr);
        node->colour = colour;
        node->square = square;
        cx.board.Board[square] = node;
        XorKey(root, node->keyTable[square]);
        ++square;
    }
}

// The square passed over by a double step of the side not to move: empty,
// on the sixth rank (white to move) or the third (black to move), with that
// side's pawn in front of it and its start square empty.
bool EnPassantSquareFits(GameContext& cx, Square square, int side) {
    if (square == NoSquare || RankOf(square) != (side == White ? 5 : 2)) return false;
    const int pawnCode = side == White ? BlackPawnCode : WhitePawnCode;
    return cx.board.Board[square] == cx.board.EmptyNode() && cx.board.Board[square + 16 * side] == cx.board.EmptyNode() &&
           cx.board.Board[square - 16 * side]->code == pawnCode;
}

}  // namespace

PieceKind* FindPromotedKind(GameContext& cx, int upperLetter, int colour) {
    for (PieceKind* kind = cx.board.BlackKingKind(); kind != nullptr; kind = kind->kindLink) {
        if (kind->side == colour && std::toupper(kind->letter) == upperLetter &&
            kind->type > PawnType && kind->type != KingType)
            return kind;
    }
    return nullptr;
}

int ParsePosition(GameContext& cx, const char* text) {
    PositionRecord record{};
    record.side = White;
    record.castling = LineFlag::AllCastling;
    record.epSquare = NoSquare;
    record.reversibleCount = 0;
    record.moveNumber = 1;
    if (text == nullptr) {
        text = StartPositionText;
    } else {
        record.moveNumber = 21;
    }
    // The board field is everything before the first space; the remaining
    // fields are read from the whole text, however long it is.
    const char* boardEnd = std::strchr(text, ' ');
    size_t boardLength = boardEnd ? static_cast<size_t>(boardEnd - text) : std::strlen(text);
    if (boardLength >= sizeof record.text) return -1;
    std::memcpy(record.text, text, boardLength);
    record.text[boardLength] = '\0';
    if (ParseFields(text + boardLength, record) != 0) return -1;

    cx.game.Position = record;
    cx.board.WhiteSide.clock.Reset();
    cx.board.BlackSide.clock.Reset();
    return 0;
}

int SetUpPosition(GameContext& cx, SearchNode& root, const PositionRecord& record) {
    if (!BoardFieldIsValid(record.text)) return -1;

    // 1. Root flags and key.
    root.lineFlags = 0;
    root.nodeFlags = 0;
    root.reversalRun = 0;
    root.lastFrom = static_cast<int8_t>(NoSquare);
    root.lastTo = static_cast<int8_t>(NoSquare);
    root.key = 0;
    root.check = 0;
    // 2. Lists, board and node pool back to their reset state.
    ResetBoardModel(cx);
    cx.board.WhiteSide.noWinBit = cx.engine->CurrentOptions.noWinRule ? LineFlag::WhiteCannotWin : 0;
    cx.board.BlackSide.noWinBit = cx.engine->CurrentOptions.noWinRule ? LineFlag::BlackCannotWin : 0;
    // 3. Pieces.
    PlaceBoardField(cx, root, record.text);
    // 4. Side to move.
    root.side = record.side;
    if (root.side == Black) root.key ^= SideToMoveKeyBit;
    root.otherSide = -root.side;
    root.sideInfo = cx.board.SideInfoOf(root.side);
    root.reversibleCount = record.reversibleCount;
    cx.engine->MoveNumber = record.moveNumber;
    // 5. Castling rights, kept only for a king on its home square.
    root.lineFlags |= record.castling;
    if (cx.board.Board[SqE1]->kind != cx.board.WhiteKingKind()) root.lineFlags &= ~(LineFlag::WhiteKingSide | LineFlag::WhiteQueenSide);
    if (cx.board.Board[SqE8]->kind != cx.board.BlackKingKind()) root.lineFlags &= ~(LineFlag::BlackKingSide | LineFlag::BlackQueenSide);
    // 6. En passant, kept only where the opponent can just have made a double
    //    step past the square: any other square would let a capture remove
    //    whatever stands behind it.
    root.epSquare = EnPassantSquareFits(cx, record.epSquare, root.side) ? record.epSquare : NoSquare;
    if (root.epSquare != NoSquare) root.nodeFlags |= NodeFlag::EnPassant;
    // 7-8. Sentinels (reset above) and piece lists.
    BuildPieceLists(cx);
    // 9. Values.
    for (PieceKind* kind = cx.board.BlackKingKind(); kind != nullptr; kind = kind->kindLink) kind->currentValue = kind->baseValue;
    // 10. Search fields of the root.
    root.pendingTop = root.pending;
    root.genCursor = &root.sideInfo->head;
    root.futilityMargin = -MaxScore;
    root.captured = cx.board.EmptyNode();
    root.ply = 0;
    // 11. The game history starts with this position.
    PushRepetition(*cx.engine, HashKey{root.key, root.check}, root.reversibleCount);
    // 12. The engine plays the side not to move until a think says otherwise.
    cx.board.EngineColour = root.otherSide;
    // 13. Counters.
    SaveBoard(cx);
    RestoreBoard(cx);
    // 14. Mating material.
    root.lineFlags &= ~(LineFlag::WhiteCannotWin | LineFlag::BlackCannotWin);
    root.lineFlags |= MatingMaterialFlags(cx);
    return 0;
}

int SetPosition(GameContext& cx, const char* text) {
    if (ParsePosition(cx, text) != 0) return -1;
    return SetUpPosition(cx, cx.board.RootNode, cx.game.Position);
}

void SaveBoard(GameContext& cx) {
    std::memcpy(cx.game.Snapshot.board, cx.board.Board.storage, sizeof cx.game.Snapshot.board);
    std::memcpy(static_cast<void*>(cx.game.Snapshot.nodes), cx.board.NodePool, sizeof cx.game.Snapshot.nodes);
    cx.game.Snapshot.whiteFirst = cx.board.WhiteSide.head.next;
    cx.game.Snapshot.blackFirst = cx.board.BlackSide.head.next;
}

void RestoreBoard(GameContext& cx) {
    std::memcpy(cx.board.Board.storage, cx.game.Snapshot.board, sizeof cx.game.Snapshot.board);
    std::memcpy(static_cast<void*>(cx.board.NodePool), cx.game.Snapshot.nodes, sizeof cx.game.Snapshot.nodes);
    cx.board.WhiteSide.head.next = cx.game.Snapshot.whiteFirst;
    cx.board.BlackSide.head.next = cx.game.Snapshot.blackFirst;

    cx.board.NonPawnMaterial = -2 * cx.board.WhiteKingKind()->baseValue;
    for (PieceKind* kind = cx.board.BlackKingKind(); kind != nullptr; kind = kind->kindLink) kind->onBoard = 0;
    cx.board.WhiteSide.pawnsOnFile = FileCounts{};
    cx.board.BlackSide.pawnsOnFile = FileCounts{};
    cx.board.PieceTotal = 0;
    for (int colour : {White, Black}) {
        for (PieceNode* node : cx.board.PiecesOf(colour)) {
            node->kind->onBoard += 1;
            cx.board.PieceTotal += 1;
            if (node->type == PawnType)
                cx.board.SideInfoOf(colour)->pawnsOnFile[node->square & 7] += 1;
            else
                cx.board.NonPawnMaterial += node->baseValue;
        }
    }
    RebuildOccupancy(cx);
}

PositionText WritePositionText(GameContext& cx, const SearchNode& root) {
    PositionText out{};
    char* p = out.text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const PieceNode* node = cx.board.Board[MakeSquare(file, rank)];
            if (node == cx.board.EmptyNode()) {
                ++empty;
                continue;
            }
            if (empty > 0) *p++ = static_cast<char>('0' + empty);
            empty = 0;
            *p++ = static_cast<char>(node->letter);
        }
        if (empty > 0) *p++ = static_cast<char>('0' + empty);
        if (rank > 0) *p++ = '/';
    }
    *p++ = ' ';
    *p++ = root.side == White ? 'w' : 'b';
    *p++ = ' ';
    const char* castlingStart = p;
    if (root.lineFlags & LineFlag::WhiteKingSide) *p++ = 'K';
    if (root.lineFlags & LineFlag::WhiteQueenSide) *p++ = 'Q';
    if (root.lineFlags & LineFlag::BlackKingSide) *p++ = 'k';
    if (root.lineFlags & LineFlag::BlackQueenSide) *p++ = 'q';
    if (p == castlingStart) *p++ = '-';
    *p++ = ' ';
    if (root.nodeFlags & NodeFlag::EnPassant) {
        *p++ = static_cast<char>('a' + FileOf(root.epSquare));
        *p++ = static_cast<char>('1' + RankOf(root.epSquare));
    } else {
        *p++ = '-';
    }
    *p = '\0';
    return out;
}

}  // namespace vigil
