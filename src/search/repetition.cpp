#include "search/repetition.h"

namespace vigil {

RepetitionHistory RepetitionList;

void PushRepetition(HashKey key, int index) {
    if (index >= RepetitionCapacity) {
        RepetitionList.count = RepetitionCapacity;
        return;
    }
    RepetitionList.count = index + 1;
    if (index >= 0) RepetitionList.keys[index] = key;
}

}  // namespace vigil
