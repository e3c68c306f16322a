// Scripted UCI sessions that need no real think: handshake, bad input,
// kept state, the stop/ponder/infinite protocol, end of input.
#include <chrono>
#include <thread>

#include "session_fixture.h"

namespace vigil::uci::test {
namespace {

// The option list ends with uciok, so the transcript is read only after that line has arrived;
// read earlier, it could lack options that were still on their way.
TEST_F(UciSession, HandshakeNamesEngineAndEveryOption) {
    engine.Send("uci");
    ASSERT_TRUE(engine.WaitForPrefix("uciok", Patience(3000))) << engine.TranscriptText();
    const std::string text = engine.TranscriptText();
    EXPECT_NE(text.find("id name Vigil "), std::string::npos);
    EXPECT_NE(text.find("id author "), std::string::npos);
    // Each entry is matched as a substring after "option name ". Entries that stop at the type,
    // such as Hash, leave the default and range unchecked; the others pin them as well.
    for (const char* option :
         {"Hash type spin", "Clear Hash type button", "Ponder type check", "MultiPV type spin default 1 min 1 max 99",
          "Move Overhead type spin", "No Tactical Reduction type check default false",
          "Random Opening type check default false", "No Win Rule type check default true",
          "Reserved type spin default 0", "Contempt type spin default 0", "Root Floor type spin default -9999",
          "Clear Hash Each Think type check default false", "GaviotaTbPath type string",
          "GaviotaTbCache type spin", "Probe Limit type spin"})
        EXPECT_NE(text.find(std::string("option name ") + option), std::string::npos) << option;
    EXPECT_LT(Latency("isready", "readyok", Patience(1000)), 0 + 1000 * SlowFactor);
}

// Each bad input gets exactly one error line naming what was wrong.
TEST_F(UciSession, BadInputGetsOneErrorLineEach) {
    // The inputs fail at different depths: some are malformed text, others are well formed but
    // break the rules of chess. In "e2e4 e7e5 e4e5" the pawn is blocked by the one on e5, and in
    // the FEN with a rook on e2 White is to move while Black already stands in check.
    const struct {
        const char* input;
        const char* named;
    } cases[] = {
        {"flip the board", "unknown command 'flip'"},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "FEN board"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "side to move"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e5 0 1", "en-passant"},
        {"position fen 4k3/8/8/8/8/8/8/R3K2R w KQkq - 0 one", "move counter"},
        {"position fen 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", "not to move in check"},
        {"position", "startpos"},
        {"position startpos moves e2e4 e7e5 e2e4", "illegal move 'e2e4'"},
        {"position startpos moves e2e9", "malformed move 'e2e9'"},
        {"position startpos moves e2e4 e7e5 e4e5", "illegal move 'e4e5'"},
        {"setoption name Hash value 0", "Hash"},
        {"setoption name MultiPV value 100", "MultiPV"},
        {"setoption name Ponder value maybe", "Ponder"},
        {"setoption name Contempt value lots", "Contempt"},
        {"setoption name Frobnicate value 1", "unknown option 'Frobnicate'"},
        {"setoption value 3", "name"},
    };
    for (const auto& c : cases) {
        // Exchange follows the input with isready and returns what came before readyok, so a size
        // of 1 rules out both silence and a second message. All cases share one engine process, so
        // an error must not disturb the handling of the next command.
        std::vector<std::string> answer = Exchange({c.input});
        ASSERT_EQ(answer.size(), 1u) << c.input << "\n" << engine.TranscriptText();
        EXPECT_EQ(answer[0].rfind("info string error: ", 0), 0u) << answer[0];
        EXPECT_NE(answer[0].find(c.named), std::string::npos) << c.input << " -> " << answer[0];
    }
    // Good input says nothing; debug and register are accepted and ignored.
    EXPECT_TRUE(Exchange({"debug on", "register later", "setoption name hash value 2", "setoption name Clear Hash",
                          "setoption name Contempt value -20", "setoption name multipv value 2",
                          "position startpos moves e2e4 e7e5 e1e2", "ucinewgame"})
                    .empty())
        << engine.TranscriptText();
}

// A rejected FEN keeps the previous position: here the one with a single
// legal move, which the search must then play.
TEST_F(UciSession, RejectedFenKeepsThePreviousPosition) {
    // The white king on g6 covers g7 and h7, which leaves g8 as the only square. With one legal
    // move the search result is known in advance, and a fall back to the start position would show
    // as a different move.
    const char* single = "7k/8/6K1/8/8/8/8/R7 b - - 0 1";  // only Kh8-g8
    engine.Send(std::string("position fen ") + single);
    const std::vector<std::string> legal = LegalMovesOf(single);
    ASSERT_EQ(legal.size(), 1u);
    // Nothing waits for the error line here; BestMove below waits for the line that starts with
    // bestmove.
    engine.Send("position fen this is no fen");
    engine.Send("go depth 3");
    std::vector<std::string> best = BestMove(Patience(5000));
    ASSERT_GE(best.size(), 2u) << engine.TranscriptText();
    EXPECT_EQ(best[1], legal[0]);
}

// Moves up to the bad one are played and none after it: the position is the
// one after 1. e4 e5 2. Nf3, black to move.
TEST_F(UciSession, MovesStopAtTheFirstBadOne) {
    // The second e7e5 is the bad move, since that pawn has already left e7. If the whole list were
    // dropped, White would be to move and its answer could not be among Black's legal moves
    // checked below.
    engine.Send("position startpos moves e2e4 e7e5 g1f3 e7e5 d2d4");
    engine.Send("go depth 2");
    std::vector<std::string> best = BestMove(Patience(5000));
    ASSERT_GE(best.size(), 2u) << engine.TranscriptText();
    EXPECT_TRUE(Contains(LegalMovesOf("startpos", {"e2e4", "e7e5", "g1f3"}), best[1])) << best[1];
}

// The engine has received only the fixture's isready so far, so the position searched is the one
// it holds from startup.
TEST_F(UciSession, GoWithoutPositionSearchesTheStartPosition) {
    engine.Send("go depth 2");
    std::vector<std::string> best = BestMove(Patience(5000));
    ASSERT_GE(best.size(), 2u) << engine.TranscriptText();
    EXPECT_TRUE(Contains(LegalMovesOf("startpos"), best[1])) << best[1];
}

// With no legal move the engine must still answer each go, or a GUI would wait forever. It reports
// a depth 0 score that tells mate from stalemate, then the null move.
TEST_F(UciSession, NoMoveOnlyInMateAndStalemate) {
    const struct {
        const char* fen;
        const char* score;
    } cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "score mate 0"},  // mated
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "score cp 0"},    // stalemate
    };
    for (const auto& c : cases) {
        engine.Send(std::string("position fen ") + c.fen);
        // Depth, move time and clock limits are each tried, as the answer must not depend on how
        // the search is limited.
        for (const char* go : {"go depth 3", "go movetime 100", "go wtime 1000 btime 1000"}) {
            engine.Send(go);
            auto line = engine.WaitForPrefix("info depth 0", Patience(3000));
            ASSERT_TRUE(line) << engine.TranscriptText();
            EXPECT_NE(line->find(c.score), std::string::npos) << *line;
            std::vector<std::string> best = BestMove(Patience(3000));
            // Exactly two words means that no ponder move follows 0000.
            ASSERT_EQ(best.size(), 2u) << engine.TranscriptText();
            EXPECT_EQ(best[1], "0000");
        }
    }
}

// In UCI an infinite search may not give its move before stop, even if it has nothing left to
// search. The test watches for an early bestmove, checks that isready is still answered, then
// times the stop.
TEST_F(UciSession, InfiniteHoldsBestMoveUntilStop) {
    engine.Send("position startpos moves d2d4");
    engine.Send("go infinite");
    for (const std::string& line : engine.Collect(Milliseconds(300)))
        EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
    // This must come before stop, because it measures answers while the search is running. The
    // limit of 10 ms applies to the median of five, and the slowest may take 100 ms.
    ExpectIsReadyAnsweredAtOnce(10.0);
    const auto start = std::chrono::steady_clock::now();
    engine.Send("stop");
    std::vector<std::string> best = BestMove(Patience(2000));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_GE(best.size(), 2u) << engine.TranscriptText();
    // BestMove waits far longer than 50 ms, so a slow answer fails here with its measured time,
    // while a missing one already fails at the size check above.
    EXPECT_LE(ms, ProtocolLimitMs(50.0));
    EXPECT_TRUE(Contains(LegalMovesOf("startpos", {"d2d4"}), best[1])) << best[1];
}

// While pondering, the engine thinks on the opponent's time and must keep its move back. The
// ponderhit turns the same search into a normal one on the clock, without a new go.
TEST_F(UciSession, PonderHitThenTheMoveComesOnTheClock) {
    engine.Send("position startpos moves e2e4 e7e5");
    engine.Send("go ponder wtime 1000 btime 1000 winc 10 binc 10");
    for (const std::string& line : engine.Collect(Milliseconds(300)))
        EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
    // The clock is read before ponderhit is sent, so the 300 ms spent pondering do not count
    // toward the limit.
    const auto start = std::chrono::steady_clock::now();
    engine.Send("ponderhit");
    std::vector<std::string> best = BestMove(Patience(2000));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_GE(best.size(), 2u) << engine.TranscriptText();
    EXPECT_LT(ms, ProtocolLimitMs(1000.0));  // within the clock that started at ponderhit
    EXPECT_TRUE(Contains(LegalMovesOf("startpos", {"e2e4", "e7e5"}), best[1])) << best[1];
}

// A stop without a ponderhit means the expected move was not played. The engine must still send a
// bestmove, and the GUI then sets up the real position.
TEST_F(UciSession, PonderThenStop) {
    engine.Send("position startpos moves e2e4 e7e5");
    engine.Send("go ponder wtime 60000 btime 60000");
    for (const std::string& line : engine.Collect(Milliseconds(200)))
        EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
    double ms = Latency("stop", "bestmove", Patience(2000));
    // Latency returns -1 when no answer came, which would pass the upper limit below, so this
    // check has to catch it.
    EXPECT_GE(ms, 0) << engine.TranscriptText();
    EXPECT_LE(ms, ProtocolLimitMs(50.0));
    // The next search runs normally.
    engine.Send("position startpos moves e2e4 e7e5 g1f3");
    // This search has to end by itself at depth 2. It would hang if the engine still held its move
    // back as in pondering, and a move for White would show that the old position was searched.
    engine.Send("go depth 2");
    std::vector<std::string> best = BestMove(Patience(5000));
    ASSERT_GE(best.size(), 2u) << engine.TranscriptText();
    EXPECT_TRUE(Contains(LegalMovesOf("startpos", {"e2e4", "e7e5", "g1f3"}), best[1])) << best[1];
}

// A build without the probing library (the Windows one) plays without tables
// and says so after uciok; setting a path changes nothing but the message.
TEST_F(UciSession, BuildWithoutTablebasesSaysSo) {
    if (VIGIL_HAS_GAVIOTA) GTEST_SKIP() << "this build probes tablebases";
    const std::string off = "info string tablebases: this build has no Gaviota probing library, probing is off";
    engine.Send("uci");
    ASSERT_TRUE(engine.WaitForPrefix("uciok", Patience(3000))) << engine.TranscriptText();
    // A missing line becomes an empty string and so fails the comparison instead of reading an
    // empty optional.
    EXPECT_EQ(engine.WaitForPrefix("info string", Patience(3000)).value_or(""), off);
    engine.Send("setoption name GaviotaTbPath value C:\\tables");
    EXPECT_EQ(engine.WaitForPrefix("info string", Patience(3000)).value_or(""), off);
    // Only three pieces are left, the kind of ending that tables cover, so this shows that the
    // search finds a move without them.
    engine.Send("position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    engine.Send("go depth 6");
    EXPECT_GE(BestMove(Patience(10000)).size(), 2u) << engine.TranscriptText();
}

// The restriction is reported but the go is not refused: a bestmove must still follow. Which move
// it names is not checked, since it need not be one of the two listed.
TEST_F(UciSession, SearchMovesIsAnsweredAsUnsupported) {
    engine.Send("go depth 2 searchmoves e2e4 d2d4");
    auto line = engine.WaitForPrefix("info string", Patience(2000));
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("not supported"), std::string::npos) << *line;
    EXPECT_FALSE(BestMove(Patience(5000)).empty());
}

TEST_F(UciSession, CommandsDuringInfiniteAreRefusedExceptPositionAndIsready) {
    engine.Send("go infinite");
    std::vector<std::string> errors;
    // Lines of the running search may come between the replies, so only info string lines are
    // kept. Exchange returning at all also needs a readyok during the search.
    for (const std::string& line : Exchange({"setoption name Hash value 2", "ucinewgame", "go depth 2"}))
        if (line.rfind("info string", 0) == 0) errors.push_back(line);
    // Three commands must give three refusals, so none is silently accepted or queued for later.
    ASSERT_EQ(errors.size(), 3u) << engine.TranscriptText();
    for (const std::string& line : errors) EXPECT_NE(line.find("while a search runs"), std::string::npos) << line;
    engine.Send("stop");
    // The refused go must not have ended or replaced the infinite search, which still owes its
    // move after stop.
    EXPECT_FALSE(BestMove(Patience(2000)).empty());
}

}  // namespace
}  // namespace vigil::uci::test
