#include "host/interface_state.h"

#include <memory>

#include "board/board_state.h"
#include "eval/eval_state.h"
#include "game/position.h"
#include "search/search_state.h"

namespace vigil {

HostState Iface;

void ResetEngineState() {
    ResetBoardState();
    ResetEvaluationState();
    ResetSearchState();
    ResetGameState();
    // The host's own record, built afresh from its member initializers (it
    // holds an atomic, so it cannot be assigned).
    std::destroy_at(&Iface);
    std::construct_at(&Iface);
}

}  // namespace vigil
