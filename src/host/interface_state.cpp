#include "host/interface_state.h"

#include <memory>

#include "board/board_state.h"
#include "eval/eval_state.h"
#include "game/position.h"
#include "search/search_state.h"

namespace vigil {

ModuleEngine::ModuleEngine() {
    context.engine = &engine;
    LoadBoardState(context);
}

ModuleEngine& DefaultEngine() {
    static ModuleEngine module;
    return module;
}

void ResetEngineState() {
    ModuleEngine& module = DefaultEngine();
    ResetBoardState(module.context);
    ResetEvaluationState(module.context.eval);
    ResetThinkState(module.context.search);
    ResetEngineShared(module.engine);
    ResetGameState(module.context.game);
    // The host's own record, built afresh from its member initializers (it
    // holds an atomic, so it cannot be assigned).
    std::destroy_at(&module.host);
    std::construct_at(&module.host);
}

}  // namespace vigil
