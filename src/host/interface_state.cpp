#include "host/interface_state.h"

namespace vigil {

std::atomic<int32_t> PendingExtension{0};
bool PositionReady = false;

}  // namespace vigil
