// The session's board commands on the front end's own board code: `d`,
// `go perft N` and `eval`.
#include "board_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vigil::uci {
namespace {

GamePosition PositionOf(const std::string& fen, const std::vector<std::string>& moves = {}) {
    GamePosition position;
    std::string error;
    if (fen != "startpos") {
        EXPECT_TRUE(rules::PositionFromFen(fen, position, error)) << error;
    }
    EXPECT_TRUE(rules::AppendMoves(position, moves, error)) << error;
    return position;
}

std::string LineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return "<none>";
}

// The FEN with its move counters after the game's moves, the checkers, and
// a key that is the position's: the FEN set up anew gives the same key.
TEST(UciBoardCommands, DiagramShowsFenKeyAndCheckers) {
    const struct {
        const char* fen;
        std::vector<std::string> moves;
        const char* expectedFen;
        const char* checkers;
    } cases[] = {
        {"startpos", {}, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
        {"startpos", {"e2e4", "d7d5", "e1e2", "d5e4", "e2e3"}, "rnbqkbnr/ppp1pppp/8/8/4p3/4K3/PPPP1PPP/RNBQ1BNR b kq - 1 3", ""},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 40", {"h1h8"}, "4k2R/8/8/8/8/8/8/4K3 b - - 1 40", "h8"},
        {"4k3/8/8/8/8/8/8/4K3 b - - 0 12", {"e8d7"}, "8/3k4/8/8/8/8/8/4K3 w - - 1 13", ""},
        // A knight's move uncovers the rook: both give check.
        {"4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1", {"e4f6"}, "4k3/8/5N2/8/8/8/8/K3R3 b - - 1 1", "f6 e1"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> lines = PositionDiagram(PositionOf(c.fen, c.moves));
        const std::string fen = LineStarting(lines, "Fen: ");
        if (*c.expectedFen) {
            EXPECT_EQ(fen, c.expectedFen) << c.fen;
        }
        EXPECT_EQ(LineStarting(lines, "Checkers: "), c.checkers) << c.fen;
        const std::string key = LineStarting(lines, "Key: ");
        EXPECT_EQ(key.size(), 12u) << key;
        EXPECT_EQ(LineStarting(PositionDiagram(PositionOf(fen)), "Key: "), key) << fen;
    }
    // The board rows: rank 8 first, white in capitals.
    const std::vector<std::string> start = PositionDiagram(PositionOf("startpos"));
    EXPECT_EQ(LineStarting(start, " | r | n | b | q | k | b | n | r | "), "8");
    EXPECT_EQ(LineStarting(start, " | R | N | B | Q | K | B | N | R | "), "1");
}

// The published counts; one line per legal move, summing to the total.
TEST(UciBoardCommands, PerftCountsAsPublished) {
    const struct {
        const char* fen;
        int depth;
        uint64_t nodes;
    } cases[] = {
        {"startpos", 1, 20},
        {"startpos", 3, 8902},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 2039},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3, 2812},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2, 264},
    };
    for (const auto& c : cases) {
        const GamePosition position = PositionOf(c.fen);
        const std::vector<std::string> lines = PerftLines(position, c.depth);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back(), "Nodes searched: " + std::to_string(c.nodes)) << c.fen;
        uint64_t sum = 0;
        for (std::size_t i = 0; i + 2 < lines.size(); ++i) sum += std::stoull(lines[i].substr(lines[i].find(": ") + 2));
        EXPECT_EQ(sum, c.nodes) << c.fen;
        EXPECT_EQ(lines.size() - 2, rules::LegalMoves(rules::TakeSnapshot(position)).size()) << c.fen;
    }
}

// The terms add up to the total; a mirrored position scores the same for
// the other side, and a queen up shows as about nine pawns.
TEST(UciBoardCommands, EvaluationTermsAddUp) {
    auto total = [](const std::vector<std::string>& lines) { return std::stod(LineStarting(lines, "           Total |          |          | ")); };
    const std::vector<std::string> start = EvaluationLines(PositionOf("startpos"));
    EXPECT_EQ(total(start), 0.0);
    const std::vector<std::string> lines =
        EvaluationLines(PositionOf("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"));
    double sum = 0;
    for (const char* term : {"Pawns", "Knights", "Bishops", "Rooks", "Queens", "King placement"}) {
        const std::string row = LineStarting(lines, std::string(16 - std::string(term).size(), ' ') + term + " | ");
        ASSERT_NE(row, "<none>") << term;
        sum += std::stod(row.substr(row.rfind('|') + 1));
    }
    const std::string other = LineStarting(lines, "     Other terms |          |          | ");
    sum += std::stod(other);
    EXPECT_NEAR(sum, total(lines), 0.035);  // each term rounded to a centipawn
    const double mirrored =
        total(EvaluationLines(PositionOf("rnbqkb1r/pppp1ppp/5n2/4p3/4P3/2N5/PPPP1PPP/R1BQKBNR b KQkq - 2 3")));
    EXPECT_NEAR(mirrored, -total(lines), 0.015);
    EXPECT_GT(total(EvaluationLines(PositionOf("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"))), 8.0);
}

}  // namespace
}  // namespace vigil::uci
