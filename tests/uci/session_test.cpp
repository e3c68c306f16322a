// Scripted UCI sessions that need no real think: handshake, bad input,
// kept state, the stop/ponder/infinite protocol, end of input.
#include <algorithm>
#include <chrono>
#include <thread>

#include "session_fixture.h"

namespace vigil::uci::test {
namespace {

// The text is copied once uciok has been read, so the checks for offered and hidden options look
// at the handshake and not at what later commands print. Each option is matched by a piece of its
// line: where a default or range is spelled out it is pinned, and where the piece ends at the
// type, as for Hash, the numbers are free to change.
TEST_F(UciSession, HandshakeNamesEngineAndEveryOption) {
    engine.Send("uci");
    ASSERT_TRUE(engine.WaitForPrefix("uciok", Patience(3000))) << engine.TranscriptText();
    const std::string text = engine.TranscriptText();
    EXPECT_NE(text.find("id name Vigil "), std::string::npos);
    EXPECT_NE(text.find("id author "), std::string::npos);
    for (const char* option :
         {"Hash type spin", "Clear Hash type button", "Ponder type check", "MultiPV type spin default 1 min 1 max 99",
          "Move Overhead type spin", "UCI_AnalyseMode type check default false",
          "Random Opening type check default false", "Mating Material Needed To Win type check default true",
          "Contempt type spin default 0 min -500 max 500", "Clear Hash Each Think type check default false",
          "Threads type spin default 1 min 1 max 128",
          "GaviotaTbPath type string", "GaviotaTbCache type spin", "GaviotaTbProbeLimit type spin default 5 min 0 max 5"})
        EXPECT_NE(text.find(std::string("option name ") + option), std::string::npos) << option;
    // What only a developer needs is not offered, but still set. What comes
    // after uciok is read first: a build without the probing library says so.
    Exchange({});
    for (const char* hidden : {"No Tactical Reduction", "Root Floor"}) {
        EXPECT_EQ(text.find(std::string("option name ") + hidden), std::string::npos) << hidden;
        // An unknown name would draw an "unknown option" error line, so an empty answer shows that
        // the hidden name was accepted. No Tactical Reduction is sent "true" and the other name
        // "0".
        EXPECT_TRUE(Exchange({std::string("setoption name ") + hidden + " value " +
                              (std::string(hidden) == "No Tactical Reduction" ? "true" : "0")})
                        .empty())
            << engine.TranscriptText();
    }
    EXPECT_LT(Latency("isready", "readyok", Patience(1000)), 0 + 1000 * SlowFactor);
}

// Each bad input gets exactly one error line naming what was wrong.
TEST_F(UciSession, BadInputGetsOneErrorLineEach) {
    // All cases run in one session, so an input must not spoil the next one. Close pairs test
    // different checks: e2e9 names a square that does not exist and is malformed, while e4e5 after
    // 1. e4 e5 is well formed but blocked by the pawn on e5. In the check case the rook on e2
    // already attacks the king on e8 although White is to move.
    const struct {
        const char* input;
        // A piece the error line must contain, case included; the wording around it is not pinned.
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
        {"setoption name Contempt value 501", "-500 to 500"},
        {"debug sometimes", "debug takes 'on' or 'off'"},
        {"go perft 0", "go perft takes a depth"},
    };
    for (const auto& c : cases) {
        // Exchange puts an isready behind the input, so whatever comes before readyok is the
        // answer to this one input, and silence shows up as an empty list instead of a timeout.
        std::vector<std::string> answer = Exchange({c.input});
        // This has to be an ASSERT, because answer[0] is read below; a wrong count therefore ends
        // the test and the remaining cases do not run.
        ASSERT_EQ(answer.size(), 1u) << c.input << "\n" << engine.TranscriptText();
        EXPECT_EQ(answer[0].rfind("info string error: ", 0), 0u) << answer[0];
        EXPECT_NE(answer[0].find(c.named), std::string::npos) << c.input << " -> " << answer[0];
    }
    // Good input says nothing; register is accepted and ignored.
    EXPECT_TRUE(Exchange({"debug off", "register later", "setoption name hash value 2", "setoption name Clear Hash",
                          "setoption name UCI_AnalyseMode value true",
                          "setoption name Contempt value -20", "setoption name multipv value 2",
                          "position startpos moves e2e4 e7e5 e1e2", "ucinewgame"})
                    .empty())
        << engine.TranscriptText();
}

// A rejected FEN keeps the previous position: here the one with a single
// legal move, which the search must then play.
TEST_F(UciSession, RejectedFenKeepsThePreviousPosition) {
    const char* single = "7k/8/6K1/8/8/8/8/R7 b - - 0 1";  // only Kh8-g8
    engine.Send(std::string("position fen ") + single);
    // The expected move comes from the rules code called in the test's own process, not from the
    // engine under test.
    const std::vector<std::string> legal = LegalMovesOf(single);
    // Guards the premise of the test: with exactly one legal move, the search has no choice that
    // could hide a wrong position. The king's move h8g8 is not possible from the start position
    // either, so falling back to that would be noticed.
    ASSERT_EQ(legal.size(), 1u);
    engine.Send("position fen this is no fen");
    engine.Send("go depth 1");
    std::vector<std::string> best = BestMove(Patience(5000));
    // BestMove returns an empty list on a timeout, so this one check covers both a missing answer
    // and a line without a move before best[1] is read.
    ASSERT_GE(best.size(), 2u) << engine.TranscriptText();
    EXPECT_EQ(best[1], legal[0]);
}

// Moves up to the bad one are played and none after it: the position is the
// one after 1. e4 e5 2. Nf3, black to move.
TEST_F(UciSession, MovesStopAtTheFirstBadOne) {
    // The second e7e5 is the bad move, since that pawn has already left e7. Three moves stay
    // played and Black is to move, so had the whole list been dropped, the engine would answer
    // with a White move, which the list checked below does not contain.
    engine.Send("position startpos moves e2e4 e7e5 g1f3 e7e5 d2d4");
    engine.Send("go depth 1");
    std::vector<std::string> best = BestMove(Patience(5000));
    ASSERT_GE(best.size(), 2u) << engine.TranscriptText();
    EXPECT_TRUE(Contains(LegalMovesOf("startpos", {"e2e4", "e7e5", "g1f3"}), best[1])) << best[1];
}

// The fixture starts a new engine process for each test, so no position from another test can be
// left over here.
TEST_F(UciSession, GoWithoutPositionSearchesTheStartPosition) {
    engine.Send("go depth 1");
    std::vector<std::string> best = BestMove(Patience(5000));
    ASSERT_GE(best.size(), 2u) << engine.TranscriptText();
    EXPECT_TRUE(Contains(LegalMovesOf("startpos"), best[1])) << best[1];
}

// Each position is set once and then searched under a depth, a move time and a clock, so the
// answer may not depend on the kind of limit, nor may a finished search disturb the position.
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
        for (const char* go : {"go depth 1", "go movetime 100", "go wtime 1000 btime 1000"}) {
            engine.Send(go);
            // The score line is awaited before the move because output is read in order and the
            // score precedes bestmove.
            auto line = engine.WaitForPrefix("info depth 0", Patience(3000));
            ASSERT_TRUE(line) << engine.TranscriptText();
            EXPECT_NE(line->find(c.score), std::string::npos) << *line;
            std::vector<std::string> best = BestMove(Patience(3000));
            // Exactly two words: the null move 0000 must come without a ponder move after it.
            ASSERT_EQ(best.size(), 2u) << engine.TranscriptText();
            EXPECT_EQ(best[1], "0000");
        }
    }
}

TEST_F(UciSession, InfiniteHoldsBestMoveUntilStop) {
    engine.Send("position startpos moves d2d4");
    // One try is a whole search from go to bestmove, because FastestOfTries may call this up to
    // three times and the next go is only accepted once the previous search has ended.
    const double ms = FastestOfTries(50.0, [&] {
        engine.Send("go infinite");
        for (const std::string& line : engine.Collect(Milliseconds(300)))
            EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
        // With a limit of 10 ms the median of five answers must be within 10 ms and the slowest
        // within 100 ms, in the plain build.
        ExpectIsReadyAnsweredAtOnce(10.0);
        const auto start = std::chrono::steady_clock::now();
        engine.Send("stop");
        std::vector<std::string> best = BestMove(Patience(2000));
        // ASSERT macros return without a value and so cannot be used in a lambda that returns a
        // double. The missing answer is reported as -1.0, the value FastestOfTries takes for a
        // failed try; it must be a double for the return types to agree.
        if (best.size() < 2) return -1.0;
        EXPECT_TRUE(Contains(LegalMovesOf("startpos", {"d2d4"}), best[1])) << best[1];
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    });
    // Checked apart from the upper limit, since -1 for no answer would pass that one.
    EXPECT_GE(ms, 0) << engine.TranscriptText();
    EXPECT_LE(ms, ProtocolLimitMs(50.0));
}

TEST_F(UciSession, PonderHitThenTheMoveComesOnTheClock) {
    engine.Send("position startpos moves e2e4 e7e5");
    // The 300 ms of waiting below must bring no move although a clock was given: while pondering,
    // only ponderhit or stop may release it.
    engine.Send("go ponder wtime 1000 btime 1000 winc 10 binc 10");
    for (const std::string& line : engine.Collect(Milliseconds(300)))
        EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
    // Taken before the command is sent, so the time the engine needs to read ponderhit counts too.
    const auto start = std::chrono::steady_clock::now();
    engine.Send("ponderhit");
    std::vector<std::string> best = BestMove(Patience(2000));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_GE(best.size(), 2u) << engine.TranscriptText();
    EXPECT_LT(ms, ProtocolLimitMs(1000.0));  // within the clock that started at ponderhit
    EXPECT_TRUE(Contains(LegalMovesOf("startpos", {"e2e4", "e7e5"}), best[1])) << best[1];
}

TEST_F(UciSession, PonderThenStop) {
    engine.Send("position startpos moves e2e4 e7e5");
    const double ms = FastestOfTries(50.0, [&] {
        // The clock is a full minute, so a move that arrives within 50 ms of stop was brought by
        // the stop and not by the time running out.
        engine.Send("go ponder wtime 60000 btime 60000");
        for (const std::string& line : engine.Collect(Milliseconds(200)))
            EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
        return Latency("stop", "bestmove", Patience(2000));
    });
    EXPECT_GE(ms, 0) << engine.TranscriptText();
    EXPECT_LE(ms, ProtocolLimitMs(50.0));
    // The next search runs normally.
    engine.Send("position startpos moves e2e4 e7e5 g1f3");
    // The new position has Black to move while the pondered one had White, so a late or repeated
    // bestmove from the stopped think would fail the legality check below.
    engine.Send("go depth 1");
    std::vector<std::string> best = BestMove(Patience(5000));
    ASSERT_GE(best.size(), 2u) << engine.TranscriptText();
    EXPECT_TRUE(Contains(LegalMovesOf("startpos", {"e2e4", "e7e5", "g1f3"}), best[1])) << best[1];
}

// A build without the probing library (the Windows one) plays without tables
// and says so after uciok; setting a path changes nothing but the message.
TEST_F(UciSession, BuildWithoutTablebasesSaysSo) {
    // Skipping leaves the test body at once; SetUp has already run and TearDown still quits the
    // engine.
    if (VIGIL_HAS_GAVIOTA) GTEST_SKIP() << "this build probes tablebases";
    const std::string off = "info string tablebases: this build has no Gaviota probing library, probing is off";
    engine.Send("uci");
    ASSERT_TRUE(engine.WaitForPrefix("uciok", Patience(3000))) << engine.TranscriptText();
    // A line that never comes turns into an empty string, which fails the comparison instead of
    // reading an empty optional. The whole line is compared, so this must be the first info string
    // after uciok.
    EXPECT_EQ(engine.WaitForPrefix("info string", Patience(3000)).value_or(""), off);
    engine.Send("setoption name GaviotaTbPath value C:\\tables");
    EXPECT_EQ(engine.WaitForPrefix("info string", Patience(3000)).value_or(""), off);
    // The search must still finish with a move after a path was set that this build cannot use.
    engine.Send("position fen 8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
    engine.Send("go depth 3");
    EXPECT_GE(BestMove(Patience(10000)).size(), 2u) << engine.TranscriptText();
}

TEST_F(UciSession, SearchMovesIsAnsweredAsUnsupported) {
    engine.Send("go depth 1 searchmoves e2e4 d2d4");
    auto line = engine.WaitForPrefix("info string", Patience(2000));
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("not supported"), std::string::npos) << *line;
    // The note does not replace the search: go still runs and must end in a bestmove. Which move
    // it is stays unchecked, as the restriction is not applied.
    EXPECT_FALSE(BestMove(Patience(5000)).empty());
}

TEST_F(UciSession, CommandsDuringInfiniteAreRefusedExceptPositionAndIsready) {
    engine.Send("go infinite");
    std::vector<std::string> errors;
    // The running search may put its own info lines between the answers, so only those starting
    // with "info string" are kept. One refusal is expected for each of the three commands.
    for (const std::string& line : Exchange({"setoption name Hash value 2", "ucinewgame", "go depth 1"}))
        if (line.rfind("info string", 0) == 0) errors.push_back(line);
    ASSERT_EQ(errors.size(), 3u) << engine.TranscriptText();
    for (const std::string& line : errors) EXPECT_NE(line.find("while a search runs"), std::string::npos) << line;
    // A bestmove after stop shows that the refused commands left the infinite search running.
    engine.Send("stop");
    EXPECT_FALSE(BestMove(Patience(2000)).empty());
}

// `debug on` shows the engine calls of each think; `debug off` ends that.
TEST_F(UciSession, DebugShowsTheEngineCalls) {
    engine.Send("debug on");
    // A move time is used so that the think lasts until its timer fires; the TimeUp line awaited
    // below depends on that.
    engine.Send("go movetime 200");
    EXPECT_TRUE(engine.WaitForPrefix("info string debug: SetTimeControl(4, 1, 0, 0, 0)", Patience(2000)))
        << engine.TranscriptText();
    EXPECT_TRUE(engine.WaitForPrefix("info string debug: Go(1, 0)", Patience(2000))) << engine.TranscriptText();
    EXPECT_TRUE(engine.WaitForPrefix("info string debug: TimeUp", Patience(2000))) << engine.TranscriptText();
    EXPECT_FALSE(BestMove(Patience(2000)).empty());
    engine.Send("debug off");
    // Marks the end of the transcript once the first think has answered, so its debug lines are
    // not counted against the second one.
    const std::size_t before = engine.Transcript().size();
    engine.Send("go depth 1");
    EXPECT_FALSE(BestMove(Patience(5000)).empty());
    for (std::size_t i = before; i < engine.Transcript().size(); ++i)
        EXPECT_NE(engine.Transcript()[i].rfind("info string debug:", 0), 0u) << engine.Transcript()[i];
}

// The board commands answer in the session, on the position set last.
TEST_F(UciSession, BoardCommandsAnswerOnTheCurrentPosition) {
    engine.Send("position startpos moves e2e4 e7e5 g1f3");
    const std::vector<std::string> shown = Exchange({"d", "go perft 2", "eval"});
    // Compares whole lines, so extra text on a line makes it a miss.
    auto has = [&](const std::string& wanted) {
        return std::find(shown.begin(), shown.end(), wanted) != shown.end();
    };
    // The counters follow from the moves: the knight move is neither a capture nor a pawn move, so
    // the halfmove clock is 1, and the move number stays 2 until Black has replied.
    EXPECT_TRUE(has("Fen: rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2")) << engine.TranscriptText();
    EXPECT_TRUE(has("Nodes searched: 779")) << engine.TranscriptText();  // perft 2 after 1. e4 e5 2. Nf3
    // Only the start of the line is matched, which leaves the evaluation itself free to change.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::string& line) {
        return line.rfind("Final evaluation ", 0) == 0;
    })) << engine.TranscriptText();
}

// `bench` in a session prints the program's bench signature, and the
// session then thinks and reports as before (its callbacks, options and
// table back in place).
TEST_F(UciSession, BenchInASessionThenThinksAsBefore) {
    // Set before the bench and away from its default of 1, so that the think afterwards can be
    // checked for it.
    engine.Send("setoption name MultiPV value 2");
    engine.Send("bench 4");
    const auto signature = engine.WaitForPrefix("Nodes searched: ", Patience(60000));
    ASSERT_TRUE(signature) << engine.TranscriptText();
    // A second process runs the same depth from the command line and exits by itself; its output
    // is the reference, so no node count is written into the test.
    EngineProcess program({"bench", "4"});
    ASSERT_EQ(program.WaitExit(Patience(60000)), 0);
    // Stays empty if the program prints no such line, and the comparison then fails, because the
    // session's line is known to have its prefix.
    std::string expected;
    for (const std::string& line : program.Transcript())
        if (line.rfind("Nodes searched: ", 0) == 0) expected = line;
    EXPECT_EQ(*signature, expected);

    engine.Send("position startpos moves e2e4");
    engine.Send("go depth 3");
    auto line = engine.WaitForPrefix("info depth ", Patience(10000));
    ASSERT_TRUE(line) << engine.TranscriptText();
    // The multipv field is looked for as a sign that the option set before the bench is still in
    // force.
    EXPECT_NE(line->find(" multipv "), std::string::npos) << *line;
    EXPECT_FALSE(BestMove(Patience(10000)).empty());
}

}  // namespace
}  // namespace vigil::uci::test
