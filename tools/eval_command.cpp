// vigil-tool eval: a full evaluation of one position, as a readable summary
// or as one JSON object for other tools to compare.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/search_node.h"
#include "commands.h"
#include "eval/eval_state.h"
#include "eval/evaluate.h"
#include "eval/full_evaluation.h"
#include "board/incremental.h"
#include "host/interface_state.h"
#include "tool_context.h"

namespace vigil::tool {

namespace {

// Fixes the order of kinds in both outputs, white before black. The loops below stop at the
// terminating null, so a letter added here appears in the values and in the tables.
constexpr const char* TableLetters = "KQRBNPkqrbnp";

// Converts a 0..63 index to the board's numbering, which has 16 squares to a rank. Index 8 (a2)
// gives 16, and index 63 (h8) gives 7 * 16 + 7 = 119.
Square SquareOfIndex(int index) { return (index / 8) * 16 + index % 8; }
// The inverse of SquareOfIndex, with -1 in the JSON for a king home that is NoSquare.
int IndexOfSquare(Square square) { return square == NoSquare ? -1 : RankOf(square) * 8 + FileOf(square); }

// The square-table entry of the kind with the given letter.
int TableEntry(char letter, Square square) {
    // The order must match the piece type numbers that start at PawnType, because a letter's place
    // in this string is added to PawnType.
    static const char* const upper = "PNBRQK";
    bool white = letter >= 'A' && letter <= 'Z';
    // A black letter is raised to upper case first: 'n' becomes 'N' at place 1, giving PawnType +
    // 1. The letter must be one of the twelve in TableLetters, since strchr returns null for a
    // letter it can't find.
    int type = PawnType + static_cast<int>(std::strchr(upper, white ? letter : letter - 'a' + 'A') - upper);
    // Both colours share one block. The white table uses the eight on-board columns of each
    // 16-wide rank and the black table the eight columns beside them, so a1 is entry 0 for white
    // and entry 8 for black.
    return cx.board.SquareTableBlockOf(type)[square + (white ? 0 : 8)];
}

// The printers use the result without a null test, so KindByCode must hold a kind for each letter
// of TableLetters.
const PieceKind* KindOfLetter(char letter) {
    for (const PieceKind& kind : cx.board.KindByCode)
        if (kind.letter == letter) return &kind;
    return nullptr;
}

// Whatever is not one of the three tables tested here is reported as "normal", so a further table
// would need its own test.
const char* PassedTableName() {
    if (cx.eval.PassedPawnTable == FewPiecesPassedTable) return "few";
    if (cx.eval.PassedPawnTable == BareKingPassedTable) return "bare";
    if (cx.eval.PassedPawnTable == FlatPassedTable) return "flat";
    return "normal";
}

std::string SquareName(Square square) {
    if (square == NoSquare) return "none";
    return {static_cast<char>('a' + FileOf(square)), static_cast<char>('1' + RankOf(square))};
}

// Prints 64 values in index order (a1, b1, ..., h8) as a JSON array.
template <typename Value>
void PrintArray(Value value) {
    std::printf("[");
    for (int i = 0; i < 64; ++i) std::printf(i ? ",%d" : "%d", static_cast<int>(value(SquareOfIndex(i))));
    std::printf("]");
}

// Starts with a comma, so it can only follow another member of an open JSON object. The callback
// receives the side as well as the square.
template <typename Value>
void PrintColourArrays(const char* key, Value value) {
    std::printf(",\"%s\":{\"w\":", key);
    PrintArray([&](Square s) { return value(cx.board.WhiteSide, s); });
    std::printf(",\"b\":");
    PrintArray([&](Square s) { return value(cx.board.BlackSide, s); });
    std::printf("}");
}

void PrintPieces() {
    std::printf(",\"pieces\":[");
    // Kept across both colours, so that the comma between the last white piece and the first black
    // one is written, and none appears when White's list is empty.
    bool first = true;
    for (int colour : {White, Black}) {
        for (PieceNode* node : cx.board.PiecesOf(colour)) {
            std::printf("%s{\"sq\":\"%s\",\"kind\":\"%c\",\"score\":%d}", first ? "" : ",",
                        SquareName(node->square).c_str(), static_cast<char>(node->letter), node->score);
            first = false;
        }
    }
    std::printf("]");
}

// The JSON is assembled by hand: the brace opened here is closed after PrintPieces, and the parts
// in between bring their own leading commas. Nothing is escaped, because the strings are fixed
// names, square names and kind letters.
void PrintJson(int32_t score) {
    std::printf("{\"score\":%d,\"static\":%d,\"values\":{", score, cx.board.RootNode.staticScore);
    for (int i = 0; TableLetters[i]; ++i)
        std::printf("%s\"%c\":%d", i ? "," : "", TableLetters[i], KindOfLetter(TableLetters[i])->currentValue);
    std::printf("},\"tables\":{");
    for (int i = 0; TableLetters[i]; ++i) {
        std::printf("%s\"%c\":", i ? "," : "", TableLetters[i]);
        PrintArray([&](Square s) { return TableEntry(TableLetters[i], s); });
    }
    std::printf("}");
    PrintColourArrays("pawnPush", [](SideInfo& side, Square s) { return side.pawnPushTable(s); });
    PrintColourArrays("pawnCapture", [](SideInfo& side, Square s) { return side.pawnCaptureTable(s); });
    PrintColourArrays("squareFlags", [](SideInfo& side, Square s) { return side.squareFlags[s]; });
    // The arguments must stay in the order of the format text. King homes are written as 0..63
    // indexes, not in the board's own numbering.
    std::printf(
        ",\"globals\":{\"QueensOn\":%d,\"WhiteKingActive\":%d,\"BlackKingActive\":%d,\"BothKingsActive\":%d,"
        "\"WhiteKingHome\":%d,\"BlackKingHome\":%d,\"CastlingBonus\":%d,\"SideToMoveBonus\":%d,"
        "\"FutilityBase\":%d,\"PassedPawnTable\":\"%s\",\"OpenFileBonus\":%d,\"HalfOpenFileBonus\":%d,"
        "\"NonPawnMaterial\":%d,\"lineFlags\":%d}",
        cx.eval.QueensOn, cx.eval.WhiteKingActive, cx.eval.BlackKingActive, cx.eval.BothKingsActive, IndexOfSquare(cx.eval.WhiteKingHome),
        IndexOfSquare(cx.eval.BlackKingHome), cx.board.CastlingBonus, cx.board.SideToMoveBonus, cx.eval.FutilityBase, PassedTableName(), cx.board.OpenFileBonus,
        cx.board.HalfOpenFileBonus, cx.board.NonPawnMaterial, cx.board.RootNode.lineFlags);
    PrintPieces();
    std::printf("}\n");
}

// Rank 8 is printed first for both colours, so black tables are also seen from White's side and
// are not mirrored.
void PrintGrid(char letter) {
    std::printf("\n%c table (%s)\n", letter, letter >= 'a' ? "black" : "white");
    for (int rank = 7; rank >= 0; --rank) {
        std::printf("  %d", rank + 1);
        for (int file = 0; file < 8; ++file) std::printf(" %5d", TableEntry(letter, MakeSquare(file, rank)));
        std::printf("\n");
    }
    // Three spaces match the width of the rank label, and each file letter takes six columns like
    // the " %5d" of an entry.
    std::printf("   ");
    for (int file = 0; file < 8; ++file) std::printf("     %c", 'a' + file);
    std::printf("\n");
}

void PrintSummary(int32_t score) {
    std::printf("score (white's view)  %d\n", score);
    std::printf("static (side to move) %d\n", cx.board.RootNode.staticScore);
    std::printf("phase                 %s, NonPawnMaterial %d, queens %s\n",
                IsMiddlegame(cx.board) ? "middlegame" : "endgame", cx.board.NonPawnMaterial, cx.eval.QueensOn ? "on" : "off");
    std::printf("active kings          white %s, black %s\n", cx.eval.WhiteKingActive ? "yes" : "no",
                cx.eval.BlackKingActive ? "yes" : "no");
    std::printf("king homes            white %s, black %s\n", SquareName(cx.eval.WhiteKingHome).c_str(),
                SquareName(cx.eval.BlackKingHome).c_str());
    std::printf("passed-pawn table     %s\n", PassedTableName());
    std::printf("castling bonus %d, side-to-move bonus %d, futility base %d, file bonus open %d / half-open %d\n",
                cx.board.CastlingBonus, cx.board.SideToMoveBonus, cx.eval.FutilityBase, cx.board.OpenFileBonus, cx.board.HalfOpenFileBonus);
    std::printf("values               ");
    for (int i = 0; TableLetters[i]; ++i)
        std::printf(" %c=%d", TableLetters[i], KindOfLetter(TableLetters[i])->currentValue);
    std::printf("\n");
    for (int i = 0; TableLetters[i]; ++i) PrintGrid(TableLetters[i]);
}

}  // namespace

int RunEval(int argc, char** argv) {
    bool json = false;
    std::string text;
    for (int i = 0; i < argc; ++i) {
        // The option counts only before the first word of the position. Later words are joined
        // with single spaces, so the position may be given unquoted, and a late --json becomes
        // part of its text.
        if (std::strcmp(argv[i], "--json") == 0 && text.empty()) {
            json = true;
            continue;
        }
        if (!text.empty()) text += ' ';
        text += argv[i];
    }
    if (!SetUpToolPosition(text.empty() ? nullptr : text.c_str())) {
        std::string message = "bad position text '" + text + "' (expected board field, side letter W or B, "
                              "castling field, en-passant field)";
        return BadInput(message.c_str());
    }
    // Must run before the printers, which read the root's static score and the evaluation state.
    Evaluate(cx, cx.board.RootNode);
    // The white-view score of the same tables, without the side-to-move terms.
    int32_t flags = cx.board.RootNode.lineFlags;
    int32_t score = FullEvaluation(cx, flags);
    if (json) PrintJson(score);
    else PrintSummary(score);
    return 0;
}

}  // namespace vigil::tool
