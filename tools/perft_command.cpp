// perft, moves and captures: the move generator seen from outside.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/move_text.h"
#include "board/perft.h"
#include "board/search_node.h"
#include "commands.h"
#include "tool_context.h"

namespace vigil::tool {

namespace {

// The error text in RunPerft spells this limit out as 20, so the two must change together.
constexpr long MaxPerftDepth = 20;

// Reads a depth of 0..MaxPerftDepth; false for anything else.
bool ParseDepth(const char* text, int& depth) {
    // Empty text has to be refused here: strtol would return 0 with end at the terminator, and
    // that would pass as depth 0.
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would reject
    // a good number.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 0 || value > MaxPerftDepth) return false;
    depth = static_cast<int>(value);
    return true;
}

// The position text is the one optional argument after the fixed ones.
bool PositionArgument(int argc, char** argv, int first, const char*& text) {
    // With first = 1, two arguments give argv[1], one gives null for the start position, and three
    // are refused. A position containing spaces must therefore be quoted as one argument.
    if (argc > first + 1) return false;
    text = argc > first ? argv[first] : nullptr;
    return true;
}

// Prints the moves one generator returns at a freshly set-up root.
int PrintGeneratorOrder(int argc, char** argv, Move (*next)(BoardContext&, SearchNode&), const char* usage) {
    const char* text = nullptr;
    if (!PositionArgument(argc, argv, 0, text)) return BadInput(usage);
    if (!SetUpToolPosition(text)) return BadInput("malformed position text");
    SearchNode& root = cx.board.RootNode;
    bool first = true;
    // The generator returns one move per call and remembers its place between calls, so this loop
    // needs the fresh set-up above. NullMove marks the end.
    for (Move move = next(cx, root); move != NullMove; move = next(cx, root)) {
        std::printf("%s%s", first ? "" : " ", MoveTextOnBoard(cx, move).c_str());
        first = false;
    }
    std::printf("\n");
    return 0;
}

}  // namespace

int RunPerft(int argc, char** argv) {
    const char* usage = "usage: vigil-tool perft [--checked] DEPTH [TEXT]";
    bool checked = false;
    // Accepted only as the first argument. Shifting past it leaves DEPTH at argv[0] in both forms.
    if (argc > 0 && std::strcmp(argv[0], "--checked") == 0) {
        checked = true;
        --argc;
        ++argv;
    }
    int depth = 0;
    if (argc < 1) return BadInput(usage);
    if (!ParseDepth(argv[0], depth)) return BadInput("DEPTH must be a whole number from 0 to 20");
    const char* text = nullptr;
    if (!PositionArgument(argc, argv, 1, text)) return BadInput(usage);
    if (!SetUpToolPosition(text)) return BadInput("malformed position text");
    // Here the mover could capture the king, which chess does not allow, so no count is made.
    // PrintGeneratorOrder does not make this test.
    if (SideNotToMoveInCheck(cx, cx.board.RootNode)) return BadInput("illegal position: the side not to move is in check");

    PerftResult result = vigil::RunPerft(cx, cx.board.RootNode, depth, checked);
    for (int i = 0; i < result.rootMoveCount; ++i) {
        const PerftResult::RootMove& root = result.rootMoves[i];
        std::printf("%s: %" PRIu64 "\n", MoveTextOnBoard(cx, root.move).c_str(), root.nodes);
    }
    std::printf("\nNodes searched: %" PRIu64 "\n", result.nodes);
    // The counts are already on stdout by now. The failure goes to stderr with exit code 1, which
    // keeps it apart from bad input.
    if (!result.failure.empty()) {
        std::fprintf(stderr, "vigil-tool: consistency check failed %s\n", result.failure.c_str());
        return 1;
    }
    return 0;
}

int RunMoves(int argc, char** argv) {
    return PrintGeneratorOrder(argc, argv, NextMove, "usage: vigil-tool moves [TEXT]");
}

// Differs from RunMoves only in the generator and the usage text. When the generator has no move
// to give, the output is an empty line.
int RunCaptures(int argc, char** argv) {
    return PrintGeneratorOrder(argc, argv, NextCapture, "usage: vigil-tool captures [TEXT]");
}

}  // namespace vigil::tool
