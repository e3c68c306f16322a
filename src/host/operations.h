// The operations that EngineInit hands to the host, one per table slot.
#pragma once

#include <cstdint>

namespace vigil::operations {

// The hash size used when the host asks for 0 bytes.
constexpr uint32_t DefaultHashBytes = 20480000;

uint32_t NewGame(uint32_t hashBytes, int probeLimit);
void FreeHash();
int SetPosition(const char* text);
int PlayMove(int move, int promotionLetter);
void SetTimeControl(int controlType, int param1, int param2, int param3, int param4);
void SetMoveNumber(int moveNumber);
int Go(int linesWanted, int mode);
int PonderHit();
int StopNow();
int TimeUp();
void SetOptions(const int32_t* options);
void GetDefaultOptions(int32_t* options);
int ClearHash();

}  // namespace vigil::operations
