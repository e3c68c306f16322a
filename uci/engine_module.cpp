#include "engine_module.h"

namespace vigil::uci {

namespace {

using EngineInitFunction = void (*)(HostCallbacks*, EngineFunctions*);

// Every slot the engine promises to fill (slot 5 is the host's).
bool AllOperationsPresent(const EngineFunctions& f) {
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
    HostCallbacks table = callbacks;  // EngineInit copies the pointers
    init(&table, &engine->operations_);
    if (!AllOperationsPresent(engine->operations_)) {
        error = "EngineInit in " + path + " left operations unset";
        return nullptr;
    }
    return engine;
}

std::string EngineModule::DefaultPath() {
    return platform::ExecutableDirectory() + "/" + platform::DefaultModuleName();
}

}  // namespace vigil::uci
