#include "search/search_state.h"

#include <memory>

namespace vigil {

SearchState Srch;

void ResetSearchState() {
    FreeTable();
    // The record's member initializers are the load-time values: building it
    // afresh in place resets every member, the atomics included, without a
    // second list of values to keep in step.
    std::destroy_at(&Srch);
    std::construct_at(&Srch);
}

}  // namespace vigil
