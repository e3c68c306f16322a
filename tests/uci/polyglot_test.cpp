// A real client that none of us wrote: Debian's polyglot adapter drives
// build/vigil in an xboard-protocol session and plays a game to its end.
#include <cstdio>
#include <filesystem>
#include <map>

#include "session_fixture.h"

namespace vigil::uci::test {
namespace {

constexpr const char* Polyglot = "/usr/games/polyglot";
// Polyglot with build/vigil as its engine, without an ini file or a log.
const std::vector<std::string> PolyglotOverVigil = {"-noini", "-ec", VIGIL_FRONTEND_PATH, "-log", "false"};

// The xboard handshake, up to polyglot's "done=1".
void OpenXboardSession(EngineProcess& xboard) {
    xboard.Send("xboard");
    xboard.Send("protover 2");
    ASSERT_TRUE(xboard.WaitFor([](const std::string& l) { return l.find("done=1") != std::string::npos; },
                               Patience(10000)))
        << xboard.TranscriptText();
}

bool IsResult(const std::string& line) {
    return line.rfind("1-0", 0) == 0 || line.rfind("0-1", 0) == 0 || line.rfind("1/2-1/2", 0) == 0;
}

// Queen and king against king: the engine plays both sides (xboard `go` makes
// it play the side to move) until polyglot declares the result.
TEST(UciPolyglot, XboardSessionPlaysAGameToItsEnd) {
    if (!std::filesystem::exists(Polyglot)) GTEST_SKIP() << "polyglot is not installed";
    EngineProcess xboard(PolyglotOverVigil, Polyglot);
    ASSERT_NO_FATAL_FAILURE(OpenXboardSession(xboard));
    xboard.Send("new");
    xboard.Send("force");
    xboard.Send("setboard 8/8/8/4k3/8/8/8/3QK3 w - - 0 1");
    xboard.Send("sd 8");
    std::string result;
    int moves = 0;
    for (; moves < 150 && result.empty(); ++moves) {
        xboard.Send("go");
        auto line = xboard.WaitFor(
            [](const std::string& l) { return l.rfind("move ", 0) == 0 || IsResult(l) || l.rfind("Illegal", 0) == 0; },
            Patience(20000));
        ASSERT_TRUE(line) << xboard.TranscriptText();
        ASSERT_NE(line->rfind("Illegal", 0), 0u) << xboard.TranscriptText();
        if (IsResult(*line)) result = *line;
        // A result may follow the last move at once.
        for (const std::string& next : xboard.Collect(Milliseconds(50)))
            if (IsResult(next)) result = next;
    }
    ASSERT_FALSE(result.empty()) << "no result after " << moves << " moves\n" << xboard.TranscriptText();
    std::printf("polyglot game: %d moves, %s\n", moves, result.c_str());
    xboard.Send("quit");
    EXPECT_EQ(xboard.WaitExit(Patience(5000)), 0) << xboard.TranscriptText();
}

// Every option of the handshake reaches an xboard-protocol GUI: polyglot
// offers it under its own name and type (`feature option="NAME -TYPE ..."`),
// or turns it into one of xboard's own commands, announced by a feature.
// Polyglot rewrites some names on their way (by default it lowercases the
// first "Draw" in each option line, for old WinBoards), so a name it would
// change fails here.
TEST(UciPolyglot, EveryOptionReachesXboardUnderItsOwnName) {
    if (!std::filesystem::exists(Polyglot)) GTEST_SKIP() << "polyglot is not installed";
    EngineProcess engine;
    engine.Send("uci");
    ASSERT_TRUE(engine.WaitForPrefix("uciok", Patience(5000))) << engine.TranscriptText();
    std::map<std::string, std::string> offered;  // name -> type
    for (const std::string& line : engine.Transcript()) {
        const std::size_t type = line.find(" type ");
        if (line.rfind("option name ", 0) != 0 || type == std::string::npos) continue;
        offered[line.substr(12, type - 12)] = Words(line.substr(type))[1];
    }
    ASSERT_FALSE(offered.empty()) << engine.TranscriptText();

    EngineProcess xboard(PolyglotOverVigil, Polyglot);
    ASSERT_NO_FATAL_FAILURE(OpenXboardSession(xboard));
    const std::string features = xboard.TranscriptText();
    // Options polyglot keeps for itself, and the feature that says xboard
    // sets them by its own command (none: polyglot sets it unasked).
    const std::map<std::string, std::string> byXboardCommand = {
        {"Hash", "feature memory=1"},
        {"Threads", "feature smp=1"},
        {"GaviotaTbPath", "feature egt=\"gaviota\""},
        {"Ponder", ""},
        {"UCI_AnalyseMode", ""},
    };
    for (const auto& [name, type] : offered) {
        const bool asItself = features.find("feature option=\"" + name + " -" + type) != std::string::npos;
        const auto command = byXboardCommand.find(name);
        if (command == byXboardCommand.end()) {
            EXPECT_TRUE(asItself) << name << " (" << type << ") is not offered under its own name\n" << features;
        } else {
            EXPECT_FALSE(asItself) << name;
            EXPECT_NE(features.find(command->second), std::string::npos) << name << "\n" << features;
        }
    }
    xboard.Send("quit");
    EXPECT_EQ(xboard.WaitExit(Patience(5000)), 0) << xboard.TranscriptText();
}

}  // namespace
}  // namespace vigil::uci::test
