// The engine module as the front end sees it: loaded from a file, started
// with EngineInit, and from then on only the table of operations.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/engine_api.h"
#include "platform.h"

namespace vigil::uci {

class EngineModule {
public:
    // Loads the module at `path`, finds EngineInit and calls it once with
    // `callbacks`. Returns null and says why in `error` on failure.
    static std::unique_ptr<EngineModule> Load(const std::string& path, const HostCallbacks& callbacks,
                                              std::string& error);

    // The engine's operations, filled by EngineInit.
    const EngineFunctions& operations() const { return operations_; }
    // Calls EngineInit again with other callbacks: the engine's options go
    // back to their defaults, its table and position stay.
    void Reinitialise(const HostCallbacks& callbacks);

    // Where the module may be when no --module is given, in the order
    // tried: next to the program (a build folder, Windows), then where an
    // installation puts it as seen from the installed program (so that a
    // DESTDIR or moved installation still finds it), then the folder the
    // build was configured to install it in.
    static std::vector<std::string> CandidatePaths();
    // The first candidate that is a file; empty when none is.
    static std::string FindDefault();

private:
    std::unique_ptr<platform::Module> module_;
    void (*init_)(HostCallbacks*, EngineFunctions*) = nullptr;
    EngineFunctions operations_{};
};

}  // namespace vigil::uci
