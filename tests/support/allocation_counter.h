// Code that runs inside the search must never allocate. A test binary that
// calls AllocationsSoFar links replacements of the global allocation
// functions that count their calls, so a test can check a window.
#pragma once

namespace vigil::testing_support {

// Calls of the global operator new (any form) since the program started.
long AllocationsSoFar();

}  // namespace vigil::testing_support
