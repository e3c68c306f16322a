// The tables through which a host drives the engine and hears from it.
#pragma once

#include <cstdint>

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

// Fills `functions` (slot 5 untouched), copies the callbacks and the default
// options, and points the engine's report hooks at their bridges.
void InitialiseEngine(const HostCallbacks* callbacks, EngineFunctions* functions);

}  // namespace vigil
