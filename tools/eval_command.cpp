#include "commands.h"

namespace vigil::tool {

// UNFINISHED: arrives with the full evaluation.
int RunEval(int, char**) { return BadInput("eval is not available yet"); }

}  // namespace vigil::tool
