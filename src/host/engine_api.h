// The tables through which a host drives the engine and hears from it, and
// (from board/constants.h) the scores, time-control types and think modes
// that both sides name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/constants.h"

namespace vigil {

// Host callbacks, slot by slot (slots 0 and 6 are never called).
struct HostCallbacks {
    void* unused0;
    int (*SetTimer)(int milliseconds);
    int (*ReportLine)(int linesDone, int depth, int score, int elapsedMs, const uint16_t* line, int failHigh);
    void (*ReportCurrentMove)(int depth, int move, int zero);
    void (*ReportNodes)(int nodes);
    int (*ProbeEndgame)(const uint8_t* image, int blackToMove, int epSquare, int* result);
    void* unused6;
};

// Engine operations, slot by slot; slot 5 is the host's and never written.
struct EngineFunctions {
    uint32_t (*NewGame)(uint32_t hashBytes, int probeLimit);
    void (*FreeHash)();
    int (*SetPosition)(const char* text);
    int (*PlayMove)(int move, int promotionLetter);
    void (*SetTimeControl)(int controlType, int param1, int param2, int param3, int param4);
    void* slot5;
    void (*SetMoveNumber)(int moveNumber);
    int (*Go)(int linesWanted, int mode);
    int (*PonderHit)();
    int (*StopNow)();
    int (*TimeUp)();
    void (*SetOptions)(const int32_t* options);
    void (*GetDefaultOptions)(int32_t* options);
    int (*ClearHash)();
};

// One pointer per slot, slots in the order above and nothing in between. In
// the 32-bit Windows module a slot is 4 bytes, so the operations sit at byte
// offsets 0, 4, ..., 52 and the callbacks at 0, 4, ..., 24; a 64-bit build
// keeps the order with 8-byte slots.
constexpr std::size_t SlotOffset(std::size_t slot) { return slot * sizeof(void*); }

static_assert(sizeof(EngineFunctions) == SlotOffset(14));
static_assert(offsetof(EngineFunctions, NewGame) == SlotOffset(0));
static_assert(offsetof(EngineFunctions, FreeHash) == SlotOffset(1));
static_assert(offsetof(EngineFunctions, SetPosition) == SlotOffset(2));
static_assert(offsetof(EngineFunctions, PlayMove) == SlotOffset(3));
static_assert(offsetof(EngineFunctions, SetTimeControl) == SlotOffset(4));
static_assert(offsetof(EngineFunctions, slot5) == SlotOffset(5));
static_assert(offsetof(EngineFunctions, SetMoveNumber) == SlotOffset(6));
static_assert(offsetof(EngineFunctions, Go) == SlotOffset(7));
static_assert(offsetof(EngineFunctions, PonderHit) == SlotOffset(8));
static_assert(offsetof(EngineFunctions, StopNow) == SlotOffset(9));
static_assert(offsetof(EngineFunctions, TimeUp) == SlotOffset(10));
static_assert(offsetof(EngineFunctions, SetOptions) == SlotOffset(11));
static_assert(offsetof(EngineFunctions, GetDefaultOptions) == SlotOffset(12));
static_assert(offsetof(EngineFunctions, ClearHash) == SlotOffset(13));

static_assert(sizeof(HostCallbacks) == SlotOffset(7));
static_assert(offsetof(HostCallbacks, unused0) == SlotOffset(0));
static_assert(offsetof(HostCallbacks, SetTimer) == SlotOffset(1));
static_assert(offsetof(HostCallbacks, ReportLine) == SlotOffset(2));
static_assert(offsetof(HostCallbacks, ReportCurrentMove) == SlotOffset(3));
static_assert(offsetof(HostCallbacks, ReportNodes) == SlotOffset(4));
static_assert(offsetof(HostCallbacks, ProbeEndgame) == SlotOffset(5));
static_assert(offsetof(HostCallbacks, unused6) == SlotOffset(6));

// The 32-bit module's byte offsets, as a 32-bit host lays the tables out.
static_assert(sizeof(void*) != 4 ||
              (sizeof(EngineFunctions) == 56 && offsetof(EngineFunctions, SetMoveNumber) == 24 &&
               offsetof(EngineFunctions, Go) == 28 && offsetof(EngineFunctions, ClearHash) == 52 &&
               sizeof(HostCallbacks) == 28 && offsetof(HostCallbacks, SetTimer) == 4 &&
               offsetof(HostCallbacks, ProbeEndgame) == 20));

// Fills `functions` (slot 5 untouched), copies the callbacks and the default
// options, and points the engine's report hooks at their bridges.
void InitialiseEngine(const HostCallbacks* callbacks, EngineFunctions* functions);

}  // namespace vigil
