// A millisecond timer: each colour's game clock and every think's clock.
#pragma once

#include <cstdint>

namespace vigil {

// Milliseconds on a steady clock since the module was loaded.
int32_t NowMilliseconds();

struct Stopwatch {
    uint8_t running = 0;
    int32_t start = 0;
    int32_t total = 0;

    void Reset() { running = 0; total = 0; }
    // Starting a running stopwatch restarts its current interval without adding it.
    void Start() { start = NowMilliseconds(); running = 1; }
    void Stop() {
        if (!running) return;
        int32_t now = NowMilliseconds();
        total += now - start;
        start = now;
        running = 0;
    }
    int32_t Elapsed() const { return running ? total + (NowMilliseconds() - start) : total; }
};

}  // namespace vigil
