/*
 * Records game positions by index, so writing a lower index drops the later ones.
 */
#include "search/repetition.h"

#include "search/search_state.h"

namespace vigil {

void PushRepetition(Engine& engine, HashKey key, int index) {
    if (index >= RepetitionCapacity) {
        engine.RepetitionList.count = RepetitionCapacity;
        return;
    }
    engine.RepetitionList.count = index + 1;
    // Index -1 only empties the list.
    if (index >= 0) engine.RepetitionList.keys[index] = key;
}

}  // namespace vigil
