#include "commands.h"

namespace vigil::tool {

// UNFINISHED: arrive with move generation.
int RunPerft(int, char**) { return BadInput("perft is not available yet"); }
int RunMoves(int, char**) { return BadInput("moves is not available yet"); }
int RunCaptures(int, char**) { return BadInput("captures is not available yet"); }

}  // namespace vigil::tool
