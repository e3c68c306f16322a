// The web host's move timer: a thread of the module's own (an emscripten
// pthread, so a Web Worker beside the one that thinks) that delivers TimeUp
// and StopNow while Go runs. The thinking worker cannot take a message or a
// timer event of its own until Go returns, so these two calls must come from
// another thread, as they do from the native front end's timer thread.
//
// The JavaScript host talks to the thread through four ints in the module's
// shared memory, written with Atomics:
//   cells[Sequence]  bumped (and notified) after every change of the others
//   cells[TimeoutMs] > 0: TimeUp that many ms after the arming; 0: no timer
//   cells[Arming]    bumped whenever TimeoutMs is set anew (arm or cancel)
//   cells[Stop]      1: StopNow at once (the user's stop; any thread may set it)
// The web host gives timed thinks the exact-time type, which takes no
// extension: its TimeUp stops the think and never calls back into the host,
// so nothing runs on this thread but the engine's own stop protocol, whose
// flags are atomics.
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>
#include <pthread.h>

#include <cmath>
#include <cstdint>

#include "host/engine_api.h"

namespace {

enum Cell { Sequence, TimeoutMs, Arming, Stop, CellCount };

struct TimerThread {
    int32_t* cells;
    const vigil::EngineFunctions* engine;
};

// The cells are plain ints that JavaScript reaches with Atomics (this
// library has no std::atomic_ref): the same sequentially consistent access.
int32_t Load(const int32_t* cells, Cell cell) { return __atomic_load_n(&cells[cell], __ATOMIC_SEQ_CST); }
int32_t Take(int32_t* cells, Cell cell) { return __atomic_exchange_n(&cells[cell], 0, __ATOMIC_SEQ_CST); }

void* Run(void* argument) {
    const TimerThread timer = *static_cast<TimerThread*>(argument);
    delete static_cast<TimerThread*>(argument);
    int32_t servedArming = 0;
    double deadline = INFINITY;
    for (;;) {
        const int32_t sequence = Load(timer.cells, Sequence);
        const int32_t arming = Load(timer.cells, Arming);
        if (arming != servedArming) {
            servedArming = arming;
            const int32_t timeout = Load(timer.cells, TimeoutMs);
            deadline = timeout > 0 ? emscripten_get_now() + timeout : INFINITY;
        }
        if (Take(timer.cells, Stop) == 1) timer.engine->StopNow();
        const double left = deadline - emscripten_get_now();
        if (left <= 0) {
            deadline = INFINITY;
            timer.engine->TimeUp();
            continue;
        }
        emscripten_futex_wait(&timer.cells[Sequence], static_cast<uint32_t>(sequence), left);
    }
    return nullptr;
}

}  // namespace

// Starts the timer thread on `cells` (CellCount ints, zeroed) for the engine
// whose operations EngineInit wrote into `engine`. Returns 0, or -1 when no
// thread could be started.
extern "C" EMSCRIPTEN_KEEPALIVE int StartThinkTimer(int32_t* cells, const vigil::EngineFunctions* engine) {
    pthread_t thread;
    auto* timer = new TimerThread{cells, engine};
    if (pthread_create(&thread, nullptr, Run, timer) != 0) {
        delete timer;
        return -1;
    }
    pthread_detach(thread);
    return 0;
}
