/*
 * Turns steady-clock readings into millisecond offsets from one shared origin.
 */
#include "board/stopwatch.h"

#include <chrono>

namespace vigil {

namespace {
// Counting from here fits int32_t for about 24 days.
const auto ClockOrigin = std::chrono::steady_clock::now();
}

int32_t NowMilliseconds() {
    auto elapsed = std::chrono::steady_clock::now() - ClockOrigin;
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace vigil
