// What only the host's side of the engine keeps, in one record, Iface, over
// the think's limits and flags and the options (members of the search's
// state) that the operations set; and the one full reset of the engine.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/engine_api.h"
#include "search/limits.h"
#include "search/options.h"

namespace vigil {

struct HostState {
    // The host's callbacks, copied by EngineInit; any of them may be null.
    HostCallbacks HostCalls{};
    // The extension (ms) that the timer bridge keeps back for TimeUp to grant.
    std::atomic<int32_t> PendingExtension{0};
    // A position has been set up successfully; Go searches nothing before that.
    bool PositionReady = false;
};

extern HostState Iface;

// The one full reset: every layer's state back to what the module holds
// when it is loaded (no table, no position ready, default options, no hooks,
// no host callbacks), board, evaluation, search, game, then host. The
// position on the board and the key tables stay until the next SetPosition
// and NewGame. Every test fixture starts from it.
void ResetEngineState();

}  // namespace vigil
