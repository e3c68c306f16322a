/*
 * Writes positions by index; a lower index truncates the list.
 */
#include "search/repetition.h"

#include "search/search_state.h"

namespace vigil {

void PushRepetition(HashKey key, int index) {
    if (index >= RepetitionCapacity) {
        Srch.RepetitionList.count = RepetitionCapacity;
        return;
    }
    // Index -1 empties the list and stores no key.
    Srch.RepetitionList.count = index + 1;
    if (index >= 0) Srch.RepetitionList.keys[index] = key;
}

}  // namespace vigil
