// The host of the fuzz targets that drive the engine core directly. It
// starts every input from the state a freshly loaded module has, installs
// its callbacks, ends every think after a budget of callbacks (so that no
// input can make a think run long), and checks what the engine hands it:
// a failed check aborts, which the fuzzer reports as a crash.
#pragma once

#include <cstdint>

#include "host/engine_api.h"

namespace vigil::fuzz {

// What the host does when a think's callback budget runs out. Any callback
// after that calls StopNow, so every think ends soon after.
enum class StopAction : uint8_t { StopNow, TimeUp, PonderHit };

struct ThinkBudget {
    int callbacks = 8;
    StopAction action = StopAction::StopNow;
};

// The host's endgame database: answers a probe, or null for a host that has
// none (the engine is then never asked).
using EndgameAnswer = int (*)(const uint8_t* image, int blackToMove, int epSquare, int* result);

class FuzzHost {
public:
    // Resets the engine to a newly loaded module's state (no table, no
    // position, default options and time control) and installs the host.
    static FuzzHost& Start(EndgameAnswer endgame = nullptr);

    // Go under `budget`. Afterwards the board model must be intact and equal
    // to what it was before the think.
    int Go(int lines, int mode, ThinkBudget budget);

    // Releases the table, as a host does before it unloads the module.
    void Finish();

    EngineFunctions engine{};
};

// Stops the run with `what` on standard error when `ok` is false.
void Require(bool ok, const char* what);

}  // namespace vigil::fuzz
