#include "tablebases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "session_fixture.h"

#if VIGIL_HAS_GAVIOTA
#include <gtb-probe.h>
#endif

namespace vigil::uci {
namespace {

#if VIGIL_HAS_GAVIOTA

TEST(UciTablebases, DistancesInPliesBecomeTheEnginesMoveCounts) {
    const struct {
        bool whiteToMove;
        unsigned info, plies;
        int known, result;
    } cases[] = {
        // Wins: mate on the n-th own move, 2n - 1 plies; the engine scores the
        // position 9999 - 2n, its own score for a mate 2n - 1 plies away.
        {true, tb_DRAW, 0, 1, 0},     {true, tb_WMATE, 1, 1, 1},   {true, tb_WMATE, 7, 1, 4},
        {false, tb_BMATE, 3, 1, 2},
        // Losses: mated after plies / 2 own moves, counted with the one it cannot
        // make; the engine's -10000 + 2n is then -9998 + plies.
        {false, tb_WMATE, 6, 1, -4},  {true, tb_BMATE, 2, 1, -2},  {false, tb_WMATE, 0, 1, -1},
        {true, tb_UNKNOWN, 0, 0, 0},  {true, tb_FORBID, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int result = 12345;
        EXPECT_EQ(tablebases::ConvertProbe(c.whiteToMove, c.info, c.plies, &result), c.known) << c.info << " " << c.plies;
        if (c.known) {
            EXPECT_EQ(result, c.result) << c.info << " " << c.plies;
        }
    }
}

// The installed three-piece tables, loaded, and the board image of a won
// rook ending: white king e1, white rook a1, black king e8.
class InstalledTables : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(tablebases::DefaultPath()))
            GTEST_SKIP() << "no tables at " << tablebases::DefaultPath();
        ASSERT_EQ(tablebases::Load(tablebases::DefaultPath(), 4, message), 3) << message;
        image[4] = 6;
        image[0] = 4;
        image[60] = 14;
    }
    std::string message;
    uint8_t image[64] = {};
    int result = 0;
};

TEST_F(InstalledTables, ProbesTheInstalledThreePieceTables) {
    ASSERT_EQ(tablebases::Probe(image, 0, 0, &result), 1);
    EXPECT_GT(result, 0);
    EXPECT_LE(result, 16);  // king and rook mate within 16 moves
    ASSERT_EQ(tablebases::Probe(image, 1, 0, &result), 1);
    EXPECT_LT(result, 0);
    image[0] = 2;  // a knight instead: a draw
    ASSERT_EQ(tablebases::Probe(image, 0, 0, &result), 1);
    EXPECT_EQ(result, 0);
    image[1] = 2;  // four pieces: beyond these tables
    EXPECT_EQ(tablebases::Probe(image, 0, 0, &result), 0);
    tablebases::Unload();
    EXPECT_EQ(tablebases::Load("/nonexistent", 4, message), 0);
    EXPECT_NE(message.find("probing is off"), std::string::npos);
    EXPECT_EQ(tablebases::Probe(image, 0, 0, &result), 0);
}

// Only answers count, and each thread (each think) counts its own.
TEST_F(InstalledTables, KnownProbesAreCountedPerThread) {
    const uint64_t before = tablebases::KnownProbesOnThisThread();
    EXPECT_EQ(tablebases::Probe(image, 0, 0, &result), 1);
    EXPECT_EQ(tablebases::Probe(image, 1, 0, &result), 1);
    image[1] = 2;  // four pieces: not known
    EXPECT_EQ(tablebases::Probe(image, 0, 0, &result), 0);
    EXPECT_EQ(tablebases::KnownProbesOnThisThread(), before + 2);

    uint64_t onOtherThread = 99;
    std::thread([&] {
        image[1] = 0;
        tablebases::Probe(image, 0, 0, &result);
        onOtherThread = tablebases::KnownProbesOnThisThread();
    }).join();
    EXPECT_EQ(onOtherThread, 1u);
    EXPECT_EQ(tablebases::KnownProbesOnThisThread(), before + 2);
    tablebases::Unload();
}

#endif

// The value after `key` in an info line, or -1.
long long InfoNumber(const std::string& line, const std::string& key) {
    const std::vector<std::string> words = test::Words(line);
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == key) return std::stoll(words[i + 1]);
    return -1;
}

// The info lines of one `go` up to its bestmove.
std::vector<std::string> ThinkLines(test::EngineProcess& engine, const std::string& go) {
    engine.Send(go);
    std::vector<std::string> info;
    while (auto line = engine.WaitFor([](const std::string&) { return true; }, test::Patience(30000))) {
        if (line->rfind("bestmove", 0) == 0) return info;
        if (line->rfind("info depth ", 0) == 0 && line->find(" pv ") != std::string::npos) info.push_back(*line);
    }
    ADD_FAILURE() << "no bestmove:\n" << engine.TranscriptText();
    return info;
}

using test::UciSession;

// tbhits counts the probes of the think under way: it grows through a think
// of the rook ending, the same think again counts the same, and without
// tables (or beyond the probe limit) there are none.
TEST_F(UciSession, TbhitsCountTheProbesOfEachThink) {
    const std::string rookEnding = "position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1";
    engine.Send("ucinewgame");
    engine.Send(rookEnding);
    std::vector<std::string> first = ThinkLines(engine, "go depth 5");
    ASSERT_FALSE(first.empty());
    long long previous = 0;
    for (const std::string& line : first) {
        const long long hits = InfoNumber(line, "tbhits");
        ASSERT_GE(hits, previous) << line;
        previous = hits;
    }
    const long long firstHits = InfoNumber(first.back(), "tbhits");
    if (VIGIL_HAS_GAVIOTA && std::filesystem::exists(tablebases::DefaultPath()))
        EXPECT_GT(firstHits, 0) << first.back();
    else
        EXPECT_EQ(firstHits, 0) << first.back();

    // The same think from a fresh table: the same count, not a running total.
    // A depth alone is searched the same way every time (one fixed-depth
    // search a ply), so the whole thinks compare.
    engine.Send("ucinewgame");
    engine.Send(rookEnding);
    std::vector<std::string> again = ThinkLines(engine, "go depth 5");
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(InfoNumber(again.back(), "nodes"), InfoNumber(first.back(), "nodes"));
    EXPECT_EQ(InfoNumber(again.back(), "tbhits"), firstHits) << again.back();

    for (const std::string& off : {std::string("setoption name GaviotaTbProbeLimit value 0"),
                                   std::string("setoption name GaviotaTbPath value <empty>")}) {
        engine.Send("setoption name GaviotaTbProbeLimit value 5");
        engine.Send(off);
        engine.Send("ucinewgame");
        engine.Send(rookEnding);
        std::vector<std::string> none = ThinkLines(engine, "go depth 3");
        ASSERT_FALSE(none.empty()) << off;
        for (const std::string& line : none) EXPECT_EQ(InfoNumber(line, "tbhits"), 0) << off << ": " << line;
    }
}

}  // namespace
}  // namespace vigil::uci
