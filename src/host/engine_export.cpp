// The module's one exported symbol.
#include "host/engine_api.h"

extern "C" __attribute__((visibility("default"))) void EngineInit(vigil::HostCallbacks* callbacks,
                                                                  vigil::EngineFunctions* functions) {
    vigil::InitialiseEngine(callbacks, functions);
}
