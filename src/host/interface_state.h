// What only the host's side of the engine keeps, over the think's limits
// and flags (search/limits.h) and the options (search/options.h) that the
// operations set.
#pragma once

#include <atomic>
#include <cstdint>

#include "search/limits.h"
#include "search/options.h"

namespace vigil {

// The extension (ms) that the timer bridge keeps back for TimeUp to grant.
extern std::atomic<int32_t> PendingExtension;
// A position has been set up successfully; Go searches nothing before that.
extern bool PositionReady;

// The one full reset: every layer's state back to what the module holds
// when it is loaded (no table, no position ready, default options, no hooks,
// no host callbacks). The position itself stays until the next SetPosition.
// Every test fixture starts from it.
void ResetEngineState();

}  // namespace vigil
