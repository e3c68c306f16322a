// The rules from two threads at once: every call works on a board of its
// own, so each thread gets exactly the answers it gets alone. `make
// test-tsan` runs this under the thread sanitizer.
#include "rules.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace vigil::uci {
namespace {

// What a thread asks of one position: its legal moves, the fallback move,
// the outcome and the position after two moves.
struct Answers {
    std::vector<std::string> legal;
    std::string fallback;
    rules::Outcome outcome = rules::Outcome::Playing;
    std::string after;
    bool operator==(const Answers&) const = default;
};

Answers Ask(const std::string& fen, const std::vector<std::string>& moves) {
    GamePosition position;
    std::string error;
    EXPECT_TRUE(rules::PositionFromFen(fen, position, error)) << error;
    EXPECT_TRUE(rules::AppendMoves(position, moves, error)) << error;
    const Snapshot snapshot = rules::TakeSnapshot(position);
    return {rules::LegalMoves(snapshot), rules::FallbackMove(snapshot), rules::GameOutcome(snapshot), snapshot.text};
}

TEST(UciRulesThreads, TwoThreadsGetTheAnswersTheyGetAlone) {
    const std::string kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const std::vector<std::string> kiwipeteMoves = {"e1g1", "h3g2"};
    const std::string ending = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
    const std::vector<std::string> endingMoves = {"e2e4", "h5h6"};
    const Answers first = Ask(kiwipete, kiwipeteMoves);
    const Answers second = Ask(ending, endingMoves);
    ASSERT_NE(first.legal, second.legal);

    constexpr int Rounds = 2000;
    int firstWrong = 0, secondWrong = 0;
    std::thread one([&] {
        for (int i = 0; i < Rounds; ++i) firstWrong += Ask(kiwipete, kiwipeteMoves) == first ? 0 : 1;
    });
    std::thread two([&] {
        for (int i = 0; i < Rounds; ++i) secondWrong += Ask(ending, endingMoves) == second ? 0 : 1;
    });
    one.join();
    two.join();
    EXPECT_EQ(firstWrong, 0);
    EXPECT_EQ(secondWrong, 0);
}

}  // namespace
}  // namespace vigil::uci
