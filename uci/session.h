// The UCI session: reads commands, keeps the last good position and the
// options, and maps every command onto the engine's operations.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_parser.h"
#include "engine_module.h"
#include "options.h"
#include "output.h"
#include "rules.h"
#include "searcher.h"
#include "strength.h"

namespace vigil::uci {

// The stack of the search thread. `vigil bench` measures the deepest stack
// the search uses: 25 KB over the bench at its default depth. The search's
// ply limit (128 plies, each a few hundred bytes of frames) bounds it to well
// under 128 KB; 8 MB leaves a margin of more than sixty times that.
constexpr std::size_t SearchStackBytes = 8u << 20;

class Session {
public:
    Session(const EngineFunctions& engine, Writer& out);
    ~Session();

    // Handles one input line; false once the session should end (`quit`).
    bool Handle(const std::string& line);
    // End of input, as `quit`: a running think is stopped and prints its
    // bestmove.
    void EndOfInput();
    // Offers `bench` in the session: `reinitialise` calls the module's
    // EngineInit again with the callbacks given.
    void EnableBench(std::function<void(const HostCallbacks&)> reinitialise);

private:
    void Uci();
    void NewGame();
    void SetOption(const std::vector<std::string>& words);
    void Position(const std::vector<std::string>& words);
    void Go(const std::vector<std::string>& words);
    void Perft(int64_t depth);
    void Bench(const std::vector<std::string>& words);
    void Debug(const std::vector<std::string>& words);
    void Show(const std::vector<std::string>& lines);
    // The strength asked for, when it is below full strength.
    std::optional<StrengthLimit> StrengthNow() const;
    void Error(const std::string& message);
    void Info(const std::string& message);
    // Before a command that needs the engine idle: waits for a search that
    // ends by itself; refuses (true) under infinite or ponder.
    bool RefuseWhileSearching(const std::string& command);

    void AllocateHash();
    void LoadTablebases();
    void SyncEnginePosition();

    const EngineFunctions& engine_;
    Writer& out_;
    Options options_;
    Searcher searcher_;

    GamePosition position_;        // the last good position
    GamePosition enginePosition_;  // what the engine holds
    bool engineSynced_ = false;
    PeriodTracker periods_;        // the length of a repeating control's periods
    int tablePieces_ = 0;          // largest piece count of the loaded tables
    std::string tableMessage_;
    bool tableMessageShown_ = false;
    bool debug_ = false;  // `debug on`: the engine calls of each think are shown
    std::function<void(const HostCallbacks&)> reinitialise_;
};

}  // namespace vigil::uci
