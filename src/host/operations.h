// The operations that EngineInit hands to the host, one per table slot, and
// the same operations on any engine of the module's kind.
#pragma once

#include <cstdint>

#include "host/interface_state.h"

namespace vigil::operations {

// The hash size used when the host asks for 0 bytes.
constexpr uint32_t DefaultHashBytes = 20480000;

}  // namespace vigil::operations

namespace vigil::engine_calls {

// What each operation of the table does, on the engine given.
uint32_t NewGame(ModuleEngine& module, uint32_t hashBytes, int probeLimit);
void FreeHash(ModuleEngine& module);
int SetPosition(ModuleEngine& module, const char* text);
int PlayMove(ModuleEngine& module, int move, int promotionLetter);
void SetTimeControl(ModuleEngine& module, int controlType, int param1, int param2, int param3, int param4);
void SetMoveNumber(ModuleEngine& module, int moveNumber);
int Go(ModuleEngine& module, int linesWanted, int mode);
int PonderHit(ModuleEngine& module);
int StopNow(ModuleEngine& module);
int TimeUp(ModuleEngine& module);
void SetOptions(ModuleEngine& module, const int32_t* options);
int ClearHash(ModuleEngine& module);

}  // namespace vigil::engine_calls

namespace vigil::operations {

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
