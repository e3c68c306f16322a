#include "search/search_state.h"

#include <memory>

namespace vigil {

void ResetEngineShared(Engine& engine) {
    FreeTable(engine);
    // The record's member initializers are the load-time values: building it
    // afresh in place resets every member, the atomics included, without a
    // second list of values to keep in step.
    std::destroy_at(&engine);
    std::construct_at(&engine);
}

void ResetThinkState(ThinkState& think) { think = ThinkState{}; }

}  // namespace vigil
