// The module's one engine, behind EngineInit: the engine's shared state, the
// context of its game position and what only the host's side of it keeps;
// and the one full reset of it.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/engine_api.h"
#include "game/position.h"
#include "search/limits.h"
#include "search/options.h"
#include "search/search_state.h"

namespace vigil {

struct HostState {
    // The host's callbacks, copied by EngineInit; any of them may be null.
    HostCallbacks HostCalls{};
    // The extension (ms) that the timer bridge keeps back for TimeUp to grant.
    std::atomic<int32_t> PendingExtension{0};
    // A position has been set up successfully; Go searches nothing before that.
    bool PositionReady = false;
};

// The engine that the operations drive. Its context searches the game
// position; the context's engine pointer leads to `engine`.
struct ModuleEngine {
    ModuleEngine();
    ModuleEngine(const ModuleEngine&) = delete;
    ModuleEngine& operator=(const ModuleEngine&) = delete;

    Engine engine;
    GameContext context;
    HostState host;
};

// The module's engine: the one that EngineInit hands to the host.
ModuleEngine& DefaultEngine();

// The one full reset: every layer's state back to what the module holds
// when it is loaded (no table, no position ready, default options, no hooks,
// no host callbacks), board, evaluation, search, game, then host. The
// position on the board and the key tables stay until the next SetPosition
// and NewGame. The tests of the operations start from it.
void ResetEngineState();

}  // namespace vigil
