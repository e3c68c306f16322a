// The search layer's state: the transposition table, the think's limits and
// stop flags, the options, the report hooks and the think's own globals.
#pragma once

namespace vigil {

// Frees the table and resets everything else to what the module holds when
// it is loaded: no limits, no stop, default options, no hooks.
void ResetSearchState();

}  // namespace vigil
