// The engine module as the front end sees it: loaded from a file, started
// with EngineInit, and from then on only the table of operations.
#pragma once

#include <memory>
#include <string>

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

    // Where the module lives when no --module is given: next to the program.
    static std::string DefaultPath();

private:
    std::unique_ptr<platform::Module> module_;
    EngineFunctions operations_{};
};

}  // namespace vigil::uci
