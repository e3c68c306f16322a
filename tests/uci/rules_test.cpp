#include "rules.h"

#include <gtest/gtest.h>

#include "board/move_text.h"

namespace vigil::uci {
namespace {

Snapshot SnapshotOf(const std::string& fen, const std::vector<std::string>& moves = {}) {
    GamePosition position;
    std::string error;
    if (!fen.empty()) {
        EXPECT_TRUE(rules::PositionFromFen(fen, position, error)) << error;
    }
    EXPECT_TRUE(rules::AppendMoves(position, moves, error)) << error;
    return rules::TakeSnapshot(position);
}

uint16_t EngineMove(const char* text) {
    Move move = NullMove;
    EXPECT_TRUE(ParseMoveText(text, move)) << text;
    return move;
}

TEST(UciRules, FenFieldsAndMoveNumber) {
    GamePosition position;
    std::string error;
    ASSERT_TRUE(rules::PositionFromFen("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 12 34", position, error)) << error;
    EXPECT_EQ(position.text, "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6");
    EXPECT_EQ(position.moveNumber, 34);
    ASSERT_TRUE(rules::PositionFromFen("4k3/8/8/8/8/8/8/4K3 b", position, error)) << error;
    EXPECT_EQ(position.moveNumber, 1);
    EXPECT_FALSE(rules::PositionFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra", position, error));
    EXPECT_FALSE(rules::PositionFromFen("4k3/8/8/8/8/8/8/4K3 w KX - 0 1", position, error));
    EXPECT_FALSE(rules::PositionFromFen("4k3/8/8/8/8/8/8/4KK2 w - - 0 1", position, error));
    EXPECT_FALSE(rules::PositionFromFen("P3k3/8/8/8/8/8/8/4K3 w - - 0 1", position, error));
    // The en-passant capture and both castlings are moves of the snapshot.
    const std::vector<std::string> moves = rules::LegalMoves(SnapshotOf("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1"));
    for (const char* move : {"e5d6", "e1g1", "e1c1"})
        EXPECT_NE(std::find(moves.begin(), moves.end(), move), moves.end()) << move;
}

TEST(UciRules, PromotionsNeedTheirLetterAndNothingElseTakesOne) {
    const std::string fen = "8/4P1k1/8/8/8/8/8/R3K3 w - - 0 1";
    GamePosition position;
    std::string error;
    ASSERT_TRUE(rules::PositionFromFen(fen, position, error));
    for (const char* bad : {"e7e8", "a1a8q", "e7e8k", "e7e8qq"}) {
        GamePosition copy = position;
        EXPECT_FALSE(rules::AppendMoves(copy, {bad}, error)) << bad;
        EXPECT_TRUE(copy.moves.empty());
    }
    GamePosition copy = position;
    EXPECT_TRUE(rules::AppendMoves(copy, {"e7e8n", "g7h7"}, error)) << error;
    EXPECT_EQ(copy.moves.size(), 2u);
    EXPECT_EQ(rules::TakeSnapshot(copy).text, "4N3/7k/8/8/8/8/8/R3K3 w - -");
}

// A reported line can end in a capture by a pinned piece: only the legal
// beginning is kept, and a line whose first move is illegal keeps nothing.
TEST(UciRules, LegalPrefixDropsTheFirstIllegalMoveAndAllAfterIt) {
    const Snapshot black = SnapshotOf("4r1k1/p7/8/8/8/2p5/4N3/4K3 b - - 0 1");
    const uint16_t line[] = {EngineMove("a7a6"), EngineMove("e2c3"), EngineMove("a6a5"), NullMove};
    EXPECT_EQ(rules::LegalPrefix(black, line, 19), std::vector<std::string>{"a7a6"});
    const Snapshot white = SnapshotOf("4r1k1/p7/8/8/8/2p5/4N3/4K3 w - - 0 1");
    EXPECT_TRUE(rules::LegalPrefix(white, line + 1, 19).empty());
    // Once the king has stepped off the file the knight may take.
    const uint16_t full[] = {EngineMove("e1f1"), EngineMove("a7a6"), EngineMove("e2c3")};
    EXPECT_EQ(rules::LegalPrefix(white, full, 3), (std::vector<std::string>{"e1f1", "a7a6", "e2c3"}));
    EXPECT_EQ(rules::RootMoveText(white, EngineMove("e2c3")), "");
    EXPECT_EQ(rules::RootMoveText(white, EngineMove("e1d2")), "");  // the c3 pawn guards d2
    EXPECT_EQ(rules::RootMoveText(white, EngineMove("e1f1")), "e1f1");
}

TEST(UciRules, FallbackTakesTheMostValuablePieceElseTheFirstMove) {
    EXPECT_EQ(rules::FallbackMove(SnapshotOf("4k3/8/8/3q1r2/4P3/8/8/4K3 w - - 0 1")), "e4d5");
    EXPECT_FALSE(rules::FallbackMove(SnapshotOf("")).empty());
    EXPECT_EQ(rules::FallbackMove(SnapshotOf("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1")), "");
    EXPECT_EQ(rules::GameOutcome(SnapshotOf("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1")), rules::Outcome::Checkmate);
    EXPECT_EQ(rules::GameOutcome(SnapshotOf("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1")), rules::Outcome::Stalemate);
    EXPECT_EQ(rules::GameOutcome(SnapshotOf("")), rules::Outcome::Playing);
}

}  // namespace
}  // namespace vigil::uci
