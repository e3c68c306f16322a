/*
 * Turns UCI text lines into calls on the engine and answers through one Writer. Handle dispatches
 * on the first word; commands that need the engine idle pass RefuseWhileSearching first, while
 * `position` only replaces position_. Go is where the parts meet: it parses the limits, applies
 * the strength setting, brings the engine up to position_ and hands a plan to the Searcher. Two
 * positions are kept, the one last set and the one the engine holds, so that a growing game sends
 * only its new moves; clearing engineSynced_ forces a full setup at the next think.
 */
#include "session.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "bench.h"
#include "bench_positions.h"
#include "bench_run.h"
#include "board_commands.h"
#include "strength.h"
#include "platform.h"
#include "tablebases.h"
#include "think_plan.h"

#ifndef VIGIL_VERSION
// Uci() joins this to a neighbouring string literal, so a build that defines it must give a quoted
// string.
#define VIGIL_VERSION "dev"
#endif

namespace vigil::uci {

namespace {

constexpr uint64_t MiB = 1024 * 1024;
// A `go` whose only limits were malformed still ends by itself: it thinks
// for this long, as `go movetime` would.
constexpr int64_t MalformedGoMoveTimeMs = 1000;
// NewGame takes the size in a 32-bit count of bytes.
constexpr int64_t InterfaceMaxHashMb = 4095;

// The upper bound of the Hash option in MB. 16384 MB of memory would allow 8192, which the
// interface limit cuts to 4095; a reported size of 0 gives that limit directly instead of the
// floor of 1.
int64_t MaxHashMb() {
    const uint64_t memory = platform::PhysicalMemoryBytes();
    if (memory == 0) return InterfaceMaxHashMb;
    // At most half the machine's memory.
    return std::clamp<int64_t>(static_cast<int64_t>(memory / MiB / 2), 1, InterfaceMaxHashMb);
}

std::array<int32_t, 7> EngineDefaults(const EngineFunctions& engine) {
    std::array<int32_t, 7> values{};
    engine.GetDefaultOptions(values.data());
    return values;
}

// Sixteen numbers per rank: a1 is 0, e4 is 3 * 16 + 4 = 52, h8 is 119. Nothing is checked here, so
// the text must hold a valid square at `at`.
int SquareOf(const std::string& text, std::size_t at) { return (text[at + 1] - '1') * 16 + (text[at] - 'a'); }

// A move text as the engine's PlayMove takes it: from-square in the low
// byte, to-square in the next, the promotion letter apart ("R", "B", "N";
// anything else makes a queen).
void HostMove(const std::string& text, int& move, int& letter) {
    // For e2e4 this is 20 | 52 << 8 = 13332; the shift binds before the or.
    move = SquareOf(text, 0) | SquareOf(text, 2) << 8;
    letter = text.size() == 5 ? std::toupper(static_cast<unsigned char>(text[4])) : 0;
}

// The size test comes first because std::equal would otherwise read past the end of a shorter
// `moves`. An empty prefix matches.
bool IsPrefix(const std::vector<uint16_t>& prefix, const std::vector<uint16_t>& moves) {
    return prefix.size() <= moves.size() && std::equal(prefix.begin(), prefix.end(), moves.begin());
}

// Needs at least one word; Handle has already returned on an empty line.
std::vector<std::string> After(const std::vector<std::string>& words) {
    return std::vector<std::string>(words.begin() + 1, words.end());
}

}  // namespace

// The tables are loaded before the hash is allocated because AllocateHash passes the engine a
// probe limit taken from tablePieces_.
Session::Session(const EngineFunctions& engine, Writer& out)
    : engine_(engine),
      out_(out),
      options_(EngineDefaults(engine), MaxHashMb(), tablebases::DefaultPath()),
      searcher_(engine, out, SearchStackBytes) {
    LoadTablebases();
    AllocateHash();
}

// The search must have finished before the hash table and the tablebases it reads are released.
Session::~Session() {
    searcher_.Stop();
    searcher_.Wait();
    engine_.FreeHash();
    tablebases::Unload();
}

void Session::Error(const std::string& message) { out_.Line("info string error: " + message); }
void Session::Info(const std::string& message) { out_.Line("info string " + message); }

bool Session::RefuseWhileSearching(const std::string& command) {
    if (!searcher_.Searching()) return false;
    // A search that ends by itself is waited for, so that piped commands run
    // one after the other; under infinite or ponder that would never end.
    if (searcher_.EndsByItself()) {
        searcher_.Wait();
        return false;
    }
    Error(command + " ignored while a search runs (send stop first)");
    return true;
}

bool Session::Handle(const std::string& line) {
    const std::vector<std::string> words = SplitWords(line);
    if (words.empty()) return true;
    const std::string& command = words[0];
    if (command == "uci") {
        Uci();
    } else if (command == "isready") {
        out_.Line("readyok");
    } else if (command == "ucinewgame") {
        if (!RefuseWhileSearching(command)) NewGame();
    } else if (command == "setoption") {
        if (!RefuseWhileSearching(command)) SetOption(After(words));
    } else if (command == "position") {
        // Needs no idle engine: only position_ changes, and the engine's own position follows in
        // the next Go.
        Position(After(words));
    } else if (command == "go") {
        if (!RefuseWhileSearching(command)) Go(After(words));
    } else if (command == "stop") {
        // Does not wait, so input goes on being read while the think winds down; `quit` waits as
        // well.
        searcher_.Stop();
    } else if (command == "ponderhit") {
        searcher_.PonderHit();
    } else if (command == "quit") {
        searcher_.Stop();
        searcher_.Wait();
        return false;
    } else if (command == "debug") {
        Debug(After(words));
    } else if (command == "register") {
        // Accepted and ignored: nothing needs registering.
    } else if (command == "d") {
        Show(PositionDiagram(position_));
    } else if (command == "eval") {
        Show(EvaluationLines(position_));
    } else if (command == "bench" && reinitialise_) {
        if (!RefuseWhileSearching(command)) Bench(After(words));
    } else {
        Error("unknown command '" + command + "'");
    }
    return true;
}

void Session::EndOfInput() {
    searcher_.Stop();
    searcher_.Wait();
}

// Until this is called reinitialise_ is empty, and Handle answers `bench` as an unknown command.
void Session::EnableBench(std::function<void(const HostCallbacks&)> reinitialise) {
    reinitialise_ = std::move(reinitialise);
}

void Session::Show(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) out_.Line(line);
}

void Session::Debug(const std::vector<std::string>& words) {
    if (words.size() == 1 && (words[0] == "on" || words[0] == "off"))
        debug_ = words[0] == "on";
    else
        Error("debug takes 'on' or 'off'");
}

// With UCI_LimitStrength on, Skill Level is not looked at. Otherwise skill 10 becomes 800 + 10 *
// 1300 / 20 = 1450, which lies a quarter of the way from the 1400 row to the 1600 row: about
// 20,900 nodes, 4 lines and a spread of 53.
std::optional<StrengthLimit> Session::StrengthNow() const {
    // UCI_LimitStrength with UCI_Elo, else Skill Level.
    if (options_.Number(option::LimitStrength) != 0)
        return LimitForElo(static_cast<int>(options_.Number(option::Elo)));
    return LimitForElo(EloOfSkill(static_cast<int>(options_.Number(option::SkillLevel))));
}

// Counts from position_ on the calling thread. The range is tested on the 64-bit value, before the
// cast to int could change it.
void Session::Perft(int64_t depth) {
    if (depth < 1 || depth > MaxPerftDepth) {
        Error("go perft takes a depth from 1 to " + std::to_string(MaxPerftDepth));
        return;
    }
    Show(PerftLines(position_, static_cast<int>(depth)));
}

void Session::Bench(const std::vector<std::string>& words) {
    int depth = 0;
    if (words.size() > 1 || !bench::ReadDepth(words.empty() ? nullptr : words[0].c_str(), depth)) {
        Error("bench takes one depth from 1 to " + std::to_string(bench::MaxDepth));
        return;
    }
    // The bench's thinks report to its own callbacks; afterwards the engine
    // gets the session's back, with its options, table and position.
    reinitialise_(BenchCallbacks());
    RunBenchOn(engine_, depth);
    HostCallbacks callbacks{};
    Searcher::FillCallbacks(callbacks);
    callbacks.ProbeEndgame = tablebases::Probe;
    reinitialise_(callbacks);
    const std::array<int32_t, 7> values = options_.EngineValues();
    engine_.SetOptions(values.data());
    AllocateHash();
    // enginePosition_ still describes the engine as it was before the bench; left marked as
    // synced, the next Go could send only the newest moves on top of it.
    engineSynced_ = false;
}

void Session::Uci() {
    out_.Line("id name Vigil " VIGIL_VERSION);
    out_.Line("id author the Vigil authors");
    for (const std::string& line : options_.UciLines()) out_.Line(line);
    out_.Line("uciok");
    // Said at most once, and only when no tables were loaded; SetOption sets the same flag when it
    // reports a load.
    if (tablePieces_ == 0 && !tableMessageShown_) {
        Info(tableMessage_);
        tableMessageShown_ = true;
    }
}

void Session::NewGame() {
    AllocateHash();
    engineSynced_ = false;
    // Forgets the last game's time control, so that its period length does not shape the new
    // game's time shares.
    periods_ = PeriodTracker{};
}

void Session::AllocateHash() {
    const uint64_t bytes = static_cast<uint64_t>(options_.Number(option::Hash)) * MiB;
    // Capped before narrowing: 4095 MB fits in 32 bits, but 4096 MB would wrap to 0.
    const uint32_t asked = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
    // Never above what the loaded tables cover, hence 0 when there are none.
    const int probeLimit = static_cast<int>(std::min<int64_t>(options_.Number(option::GaviotaTbProbeLimit), tablePieces_));
    // The old table goes first, so that the two need not fit in memory together.
    engine_.FreeHash();
    const uint32_t got = engine_.NewGame(asked, probeLimit);
    // The new table's memory is only mapped, not yet touched; clearing it
    // once here pays for that now rather than in the first move's time.
    if (got > 0) engine_.ClearHash();
    // Half the size asked or more passes without a word: for 100 MB, a table of 64 is not
    // mentioned and one of 32 is.
    if (got == 0)
        Error("no memory for the hash table; set a smaller Hash");
    else if (got < asked / 2)
        Info("hash table of " + std::to_string(got / MiB) + " MB, less than the " + std::to_string(asked / MiB) +
             " MB asked");
}

// Stores the message without printing it. The engine learns of a new piece count only through
// AllocateHash, so a call to that has to follow.
void Session::LoadTablebases() {
    tablePieces_ = tablebases::Load(options_.Text(option::GaviotaTbPath),
                                    static_cast<int>(options_.Number(option::GaviotaTbCache)), tableMessage_);
}

void Session::SetOption(const std::vector<std::string>& words) {
    SetOptionCommand command;
    std::string error, name;
    // Set runs only on a command that parsed; either step leaves its reason in `error`. The
    // branches below compare the name that Set gives back.
    if (!ParseSetOption(words, command, error) || !options_.Set(command, name, error)) {
        Error(error);
        return;
    }
    if (name == option::Hash || name == option::GaviotaTbProbeLimit) {
        AllocateHash();
    } else if (name == option::ClearHash) {
        engine_.ClearHash();
    } else if (name == option::GaviotaTbPath || name == option::GaviotaTbCache) {
        LoadTablebases();
        Info(tableMessage_);
        tableMessageShown_ = true;
        AllocateHash();  // the probe limit follows the tables
    } else if (options_.IsEngineOption(name)) {
        const std::array<int32_t, 7> values = options_.EngineValues();
        engine_.SetOptions(values.data());
        // The mating-material rule is read when a position is set up.
        if (name == option::MatingMaterialNeededToWin) engineSynced_ = false;
    }
}

void Session::Position(const std::vector<std::string>& words) {
    PositionCommand command;
    std::string error;
    if (!ParsePosition(words, command, error)) {
        Error(error);
        return;
    }
    GamePosition next;
    // For `startpos` the FEN parser is skipped and `next` stays as constructed.
    if (!command.startPosition && !rules::PositionFromFen(command.fen, next, error)) {
        Error(error + "; the previous position is kept");
        return;
    }
    // Moves up to a bad one are played, none after it. Moves already checked
    // in the last good position are not checked again.
    if (!rules::ExtendMoves(position_, next, command.moves, error)) Error(error + "; the moves before it are played");
    // Replaced only now because ExtendMoves compares against the old position_. This happens after
    // a bad move too, keeping the moves before it.
    position_ = std::move(next);
}

// If the engine holds e2e4 e7e5 and position_ adds g1f3, only g1f3 is sent. A takeback, another
// line or another base fails the prefix test and starts again from the base.
void Session::SyncEnginePosition() {
    std::size_t from = 0;
    if (engineSynced_ && rules::SameBase(enginePosition_, position_) && IsPrefix(enginePosition_.moves, position_.moves)) {
        from = enginePosition_.moves.size();
    } else {
        const char* text = position_.text.empty() ? nullptr : position_.text.c_str();
        if (engine_.SetPosition(text) != 0) Error("the engine refused the position");
        engine_.SetMoveNumber(position_.moveNumber);
        // Records the base without moves; the loop below adds them one at a time.
        enginePosition_ = GamePosition{position_.text, position_.moveNumber, {}, {}};
    }
    for (std::size_t i = from; i < position_.moves.size(); ++i) {
        int move = 0, letter = 0;
        HostMove(position_.moveTexts[i], move, letter);
        if (engine_.PlayMove(move, letter) != 0) {
            Error("the engine refused the move " + position_.moveTexts[i]);
            break;
        }
        // Added only once the engine has accepted the move, so that after a refusal
        // enginePosition_ still lists just the moves it played.
        enginePosition_.moves.push_back(position_.moves[i]);
        enginePosition_.moveTexts.push_back(position_.moveTexts[i]);
    }
    engineSynced_ = true;
}

void Session::Go(const std::vector<std::string>& words) {
    std::vector<std::string> errors;
    GoLimits limits = ParseGo(words, errors);
    for (const std::string& error : errors) Error(error);
    if (limits.perft) {
        Perft(*limits.perft);
        return;
    }
    // `go depth x` lands here and thinks for 1000 ms. A bare `go` has no errors and passes by;
    // PlanThink makes it hold until it is stopped.
    if (!errors.empty() && !HasEnding(limits)) {
        limits.moveTime = MalformedGoMoveTimeMs;
        Info("go has no valid limit left; thinking for " + std::to_string(MalformedGoMoveTimeMs) + " ms");
    }
    if (limits.searchMovesGiven) Info("searchmoves is not supported; all moves are searched");
    const std::optional<StrengthLimit> strength = StrengthNow();
    // The smaller budget wins: at 1450, `go nodes 5000` keeps its 5000. Under `infinite` neither
    // this nor the weaker choice of lines applies.
    if (strength && !limits.infinite)
        limits.nodes = std::min<int64_t>(limits.nodes.value_or(INT64_MAX), static_cast<int64_t>(strength->nodes));
    SyncEnginePosition();
    Searcher::Request request;
    // Taken from enginePosition_ after the sync, not from position_, so that side to move, move
    // number and outcome match what the engine will search.
    request.root = rules::TakeSnapshot(enginePosition_);
    // Observe must see each think's moves to go: 40, 39, 38 keeps the period at 40, and a rise
    // starts a new one. FullMoveNumber turns base move 1 with White to move and 3 moves played
    // into move 2.
    request.plan = PlanThink(limits, request.root.whiteToMove, options_.Number(option::MoveOverhead),
                             periods_.Observe(limits.movesToGo),
                             FullMoveNumber(enginePosition_.moveNumber,
                                            static_cast<int64_t>(enginePosition_.moves.size()),
                                            request.root.whiteToMove));
    request.lines = static_cast<int>(options_.Number(option::MultiPv));
    if (strength && !limits.infinite) {
        // A larger MultiPV stays; a smaller one is raised so that there are enough lines to choose
        // from.
        request.lines = std::max(request.lines, strength->lines);
        request.strengthSpread = strength->spreadCentipawns;
    }
    request.scoreOffset = options_.EngineValues()[option::ContemptSlot];
    request.debug = debug_;
    // A finished game gets its score line before Start, since the searcher writes to the same
    // output; the search is started all the same.
    switch (rules::GameOutcome(request.root)) {
        case rules::Outcome::Checkmate: out_.Line("info depth 0 score mate 0"); break;
        case rules::Outcome::Stalemate: out_.Line("info depth 0 score cp 0"); break;
        case rules::Outcome::Playing: break;
    }
    searcher_.Start(request);
}

}  // namespace vigil::uci
