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

std::vector<std::string> KnightDance(std::size_t plies) {
    static const char* const steps[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::vector<std::string> moves;
    for (std::size_t i = 0; i < plies; ++i) moves.push_back(steps[i % 4]);
    return moves;
}

// A GUI sends the whole game with every move. Extending the last good
// position checks only the new moves: one listing of legal moves each, not
// one per move of the game (in a debug build the checks made a 300-ply game
// cost 0.2 s per command, more than a fast game's increment).
TEST(UciRules, ExtendingTheLastPositionChecksOnlyTheNewMoves) {
    std::string error;
    GamePosition known;
    const std::vector<std::string> game = KnightDance(300);
    ASSERT_TRUE(rules::ExtendMoves(GamePosition{}, known, game, error)) << error;
    const std::vector<std::string> longer = [&] {
        std::vector<std::string> moves = game;
        for (const char* move : {"e2e4", "e7e5"}) moves.push_back(move);
        return moves;
    }();
    uint64_t before = rules::LegalMoveListings();
    GamePosition next;
    ASSERT_TRUE(rules::ExtendMoves(known, next, longer, error)) << error;
    EXPECT_EQ(rules::LegalMoveListings() - before, 2u);
    GamePosition fresh;
    ASSERT_TRUE(rules::AppendMoves(fresh, longer, error)) << error;
    EXPECT_EQ(next.moves, fresh.moves);
    EXPECT_EQ(next.moveTexts, fresh.moveTexts);
    EXPECT_EQ(rules::TakeSnapshot(next).text, rules::TakeSnapshot(fresh).text);

    // A bad move in the new part: the moves before it are played.
    before = rules::LegalMoveListings();
    std::vector<std::string> bad = game;
    for (const char* move : {"e2e4", "e2e4", "d7d5"}) bad.push_back(move);
    GamePosition stopped;
    EXPECT_FALSE(rules::ExtendMoves(known, stopped, bad, error));
    EXPECT_NE(error.find("illegal move 'e2e4'"), std::string::npos) << error;
    EXPECT_EQ(stopped.moves.size(), game.size() + 1);
    EXPECT_EQ(rules::LegalMoveListings() - before, 2u);
}

// Anything but an extension of the same game is checked from its base: a
// new base, another move order, a take-back, the same moves from a FEN.
TEST(UciRules, AnythingButAnExtensionIsCheckedInFull) {
    std::string error;
    GamePosition known;
    ASSERT_TRUE(rules::AppendMoves(known, {"e2e4", "e7e5", "g1f3"}, error)) << error;
    const std::string startFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    struct Case {
        std::string fen;  // empty: the start position
        std::vector<std::string> moves;
    };
    const Case cases[] = {
        {"", {"d2d4", "e7e5", "g1f3"}},
        {"", {"e2e4", "e7e5"}},
        {"", {"e2e4", "c7c5", "g1f3", "d7d6"}},
        {startFen, {"e2e4", "e7e5", "g1f3", "b8c6"}},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", {"e2e4"}},
    };
    for (const Case& c : cases) {
        GamePosition base;
        if (!c.fen.empty()) {
            ASSERT_TRUE(rules::PositionFromFen(c.fen, base, error)) << error;
        }
        GamePosition extended = base, fresh = base;
        const uint64_t before = rules::LegalMoveListings();
        ASSERT_TRUE(rules::ExtendMoves(known, extended, c.moves, error)) << error;
        EXPECT_EQ(rules::LegalMoveListings() - before, c.moves.size()) << c.fen << " " << c.moves.size();
        ASSERT_TRUE(rules::AppendMoves(fresh, c.moves, error)) << error;
        EXPECT_EQ(extended.text, fresh.text);
        EXPECT_EQ(extended.moveTexts, fresh.moveTexts);
        EXPECT_EQ(rules::TakeSnapshot(extended).text, rules::TakeSnapshot(fresh).text);
    }
}

}  // namespace
}  // namespace vigil::uci
