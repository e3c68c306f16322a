/*
 * Loads the engine's shared module and fills the table of operations through its EngineInit
 * function. Load hands out an object only when the module opened, the symbol was found and the
 * table is complete; otherwise the half-built object is destroyed on return. FindDefault picks the
 * path to load when the user named none.
 */
#include "engine_module.h"

#include <filesystem>

namespace vigil::uci {

namespace {

using EngineInitFunction = void (*)(HostCallbacks*, EngineFunctions*);

// Every slot the engine promises to fill (slot 5 is the host's).
bool AllOperationsPresent(const EngineFunctions& f) {
    // The table starts zeroed, so an operation that EngineInit did not fill is still null here.
    return f.NewGame && f.FreeHash && f.SetPosition && f.PlayMove && f.SetTimeControl && f.SetMoveNumber &&
           f.Go && f.PonderHit && f.StopNow && f.TimeUp && f.SetOptions && f.GetDefaultOptions && f.ClearHash;
}

}  // namespace

std::unique_ptr<EngineModule> EngineModule::Load(const std::string& path, const HostCallbacks& callbacks,
                                                 std::string& error) {
    auto engine = std::unique_ptr<EngineModule>(new EngineModule());
    engine->module_ = platform::LoadModule(path, error);
    if (!engine->module_) return nullptr;
    auto init = reinterpret_cast<EngineInitFunction>(engine->module_->Symbol("EngineInit"));
    if (init == nullptr) {
        error = path + " has no EngineInit";
        return nullptr;
    }
    // Kept so that Reinitialise can call EngineInit again without another symbol lookup.
    engine->init_ = init;
    engine->Reinitialise(callbacks);
    if (!AllOperationsPresent(engine->operations_)) {
        error = "EngineInit in " + path + " left operations unset";
        return nullptr;
    }
    return engine;
}

// The table is refilled in place, so references obtained from operations() stay valid.
void EngineModule::Reinitialise(const HostCallbacks& callbacks) {
    HostCallbacks table = callbacks;  // EngineInit copies the pointers
    init_(&table, &operations_);
}

std::vector<std::string> EngineModule::CandidatePaths() {
    const std::string program = platform::ExecutableDirectory();
    const std::string name = platform::DefaultModuleName();
    std::vector<std::string> paths{program + "/" + name};
    // Both set by the install rules, from the configured folders.
#ifdef VIGIL_MODULE_RELATIVE_DIR
    paths.push_back(program + "/" VIGIL_MODULE_RELATIVE_DIR "/" + name);
#endif
#ifdef VIGIL_MODULE_INSTALL_DIR
    paths.push_back(VIGIL_MODULE_INSTALL_DIR "/" + name);
#endif
    return paths;
}

std::string EngineModule::FindDefault() {
    for (const std::string& path : CandidatePaths()) {
        std::error_code error;
        // The error_code overload does not throw; a path that cannot be examined simply counts as
        // no file.
        if (std::filesystem::is_regular_file(path, error)) return path;
    }
    return {};
}

}  // namespace vigil::uci
