#include "host/interface_state.h"

#include "board/board_state.h"
#include "eval/eval_state.h"
#include "host/bridges.h"
#include "search/search_state.h"

namespace vigil {

std::atomic<int32_t> PendingExtension{0};
bool PositionReady = false;

void ResetEngineState() {
    ResetBoardState();
    ResetEvaluationState();
    ResetSearchState();
    Store(PendingExtension, 0);
    PositionReady = false;
    HostCalls = HostCallbacks{};
}

}  // namespace vigil
