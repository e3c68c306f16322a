#include "search/search_state.h"

#include <memory>

#include "board/board_copy.h"

namespace vigil {

void ResetEngineShared(Engine& engine) {
    FreeTable(engine);
    const KeyTableSet keys = engine.KeyTables;
    // The record's member initializers are the load-time values: building it
    // afresh in place resets every member, the atomics included, without a
    // second list of values to keep in step.
    std::destroy_at(&engine);
    std::construct_at(&engine);
    engine.KeyTables = keys;
}

void ResetThinkState(ThinkState& think) { think = ThinkState{}; }

void CopySearchContext(SearchContext& to, const SearchContext& from) {
    CopyBoardState(to, from);
    to.eval = from.eval;
    to.search = from.search;
    to.engine = from.engine;
}

}  // namespace vigil
