// The module's one exported symbol. EngineInit and everything it hands out
// use the plain C calling convention, in which the caller removes the
// arguments: the compiler's default for plain functions on every target
// this module is built for.
#include "host/engine_api.h"

// A Windows DLL exports what is marked dllexport (and then nothing else); a
// shared object built with hidden visibility exports what is marked visible.
#if defined(_WIN32)
#define VIGIL_EXPORT __declspec(dllexport)
#else
#define VIGIL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" VIGIL_EXPORT void EngineInit(vigil::HostCallbacks* callbacks, vigil::EngineFunctions* functions) {
    vigil::InitialiseEngine(callbacks, functions);
}
