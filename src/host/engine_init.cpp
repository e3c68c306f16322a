#include "host/engine_api.h"

namespace vigil {

// Placeholder until the host interface lands.
void InitialiseEngine(const HostCallbacks*, EngineFunctions*) {}

}  // namespace vigil
