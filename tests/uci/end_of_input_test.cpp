// End of input acts as quit, but a search with a limit finishes first.
#include "session_fixture.h"

namespace vigil::uci::test {
namespace {

// The input closes right after `go`, so the program must still print its move and exit with 0,
// whether the limit is a depth, a time, a clock or a node count.
TEST(UciEndOfInput, FiniteSearchFinishesAndPrintsItsMove) {
    for (const char* go : {"go depth 3", "go movetime 300", "go wtime 2000 btime 2000", "go nodes 5000"}) {
        EngineProcess engine;
        engine.Send("position startpos moves e2e4");
        engine.Send(go);
        engine.CloseInput();
        EXPECT_EQ(engine.WaitExit(Patience(10000)), 0) << go;
        const std::string text = engine.TranscriptText();
        EXPECT_NE(text.find("bestmove "), std::string::npos) << go << "\n" << text;
    }
}

// This search has no limit of its own, so an exit within the time limit shows that the end of
// input stopped it.
TEST(UciEndOfInput, InfiniteSearchIsStoppedAndAnswered) {
    EngineProcess engine;
    engine.Send("go infinite");
    engine.CloseInput();
    EXPECT_EQ(engine.WaitExit(Patience(3000)), 0);
    EXPECT_NE(engine.TranscriptText().find("bestmove "), std::string::npos) << engine.TranscriptText();
}

// A module that fails to load gives exit code 1, which differs from the 2 for bad arguments.
TEST(UciProgram, RefusesAModuleItCannotLoad) {
    EngineProcess engine({"--module", "/nonexistent/libvigil.so"});
    EXPECT_EQ(engine.WaitExit(Patience(3000)), 1);
    EXPECT_NE(engine.ErrorOutput().find("cannot load the engine module"), std::string::npos) << engine.ErrorOutput();
}

}  // namespace
}  // namespace vigil::uci::test
