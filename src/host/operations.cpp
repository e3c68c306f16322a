#include "host/operations.h"

#include <algorithm>

#include "board/board.h"
#include "board/constants.h"
#include "board/search_node.h"
#include "eval/eval_state.h"
#include "game/host_moves.h"
#include "game/keys.h"
#include "game/position.h"
#include "host/bridges.h"
#include "search/hooks.h"
#include "host/host_move_format.h"
#include "host/interface_state.h"
#include "search/hash_table.h"
#include "search/search_state.h"
#include "search/think.h"

namespace vigil::engine_calls {

uint32_t NewGame(ModuleEngine& module, uint32_t hashBytes, int probeLimit) {
    Engine& engine = module.engine;
    GameContext& cx = module.context;
    engine.ProbePieceLimit = probeLimit;
    BuildKeyTables(cx);
    // A host that starts another game without FreeHash gets the old table
    // released here rather than leaked.
    FreeTable(engine);
    return AllocateTable(engine, hashBytes == 0 ? operations::DefaultHashBytes : hashBytes);
}

void FreeHash(ModuleEngine& module) { FreeTable(module.engine); }

// A host that sets a position before its first NewGame gets the key tables
// built here (the same keys NewGame builds) rather than a crash on missing keys.
// A rejected text leaves the previous position, and whether there is one.
int SetPosition(ModuleEngine& module, const char* text) {
    GameContext& cx = module.context;
    HostState& host = module.host;
    if (cx.board.BlackKingKind()->keyTable == nullptr) BuildKeyTables(cx);
    const int result = vigil::SetPosition(cx, text);
    if (result == 0) host.PositionReady = true;
    return result;
}

// 0 when the move was played; -1, with nothing changed, when it is not legal
// in the game position (playing it would corrupt the board), or when there
// is no position yet (the board holds nothing to read the move against).
int PlayMove(ModuleEngine& module, int move, int promotionLetter) {
    GameContext& cx = module.context;
    HostState& host = module.host;
    if (!host.PositionReady) return -1;
    return PlayGameMove(cx, ConvertHostMove(cx.board, move, promotionLetter));
}

void SetTimeControl(ModuleEngine& module, int controlType, int param1, int param2, int param3, int param4) {
    Engine& engine = module.engine;
    engine.TimeControl = {controlType, param1, param2, param3, param4};
}

void SetMoveNumber(ModuleEngine& module, int moveNumber) { module.engine.MoveNumber = moveNumber; }

// The chosen move reaches the host through the last reported line; the
// result is what the final cancelling timer call returned. Without a
// transposition table (no NewGame yet, or after FreeHash) or before the first
// successful SetPosition there is nothing sound to search: Go returns 0 at
// once, reports nothing, arms no timer and changes nothing.
int Go(ModuleEngine& module, int linesWanted, int mode) {
    Engine& engine = module.engine;
    GameContext& cx = module.context;
    HostState& host = module.host;
    if (engine.TranspositionTable.entries == nullptr || !host.PositionReady) return 0;
    cx.board.EngineColour = cx.board.RootNode.side;
    Store(engine.ThinkMode, mode != 0 ? ThinkModeValue::Pondering : ThinkModeValue::OwnTime);
    int result = Think(cx, linesWanted, mode);
    Store(engine.ThinkMode, ThinkModeValue::Idle);
    return result;
}

int PonderHit(ModuleEngine& module) {
    Engine& engine = module.engine;
    if (Load(engine.MayStop) == 1 && Load(engine.BudgetSpent) == 1) Store(engine.StopRequested, 1);
    Store(engine.ThinkMode, ThinkModeValue::OwnTime);
    const int32_t limit = Load(engine.TimerLimit);
    if (limit > 0 && engine.TimerHook != nullptr) return engine.TimerHook(limit, Load(engine.ExtendedLimit));
    return 1;
}

int StopNow(ModuleEngine& module) {
    Engine& engine = module.engine;
    Store(engine.StopRequested, 1);
    Store(engine.ThinkMode, ThinkModeValue::OwnTime);
    return 1;
}

// Stops the think, or grants the one extension the timer bridge kept back
// while the best line is still in doubt; a second TimeUp always stops.
int TimeUp(ModuleEngine& module) {
    Engine& engine = module.engine;
    HostState& host = module.host;
    int32_t extension = host.PendingExtension.exchange(0, std::memory_order_relaxed);
    if (Load(engine.MayStop) == 1 || extension == 0) {
        Store(engine.StopRequested, 1);
        return extension;
    }
    if (host.HostCalls.SetTimer == nullptr) return extension;
    return host.HostCalls.SetTimer(extension);
}

// Contempt and the root floor are scores: outside these ranges they would
// push evaluations past the mate scores, overflow 32-bit sums or the
// 16-bit scores of the table, and reach the host as meaningless scores.
constexpr int32_t LargestContempt = 1000;

void SetOptions(ModuleEngine& module, const int32_t* options) {
    Engine& engine = module.engine;
    GameContext& cx = module.context;
    if (options == nullptr) return;
    const int32_t contempt = std::clamp(options[4], -LargestContempt, LargestContempt);
    const int32_t rootFloor = std::clamp(options[5], -MaxScore, MaxScore);
    engine.CurrentOptions = {options[0], options[1], options[2], options[3], rootFloor, options[6]};
    cx.eval.Contempt = contempt;
}

int ClearHash(ModuleEngine& module) { return ClearTable(module.engine); }

}  // namespace vigil::engine_calls

namespace vigil::operations {

uint32_t NewGame(uint32_t hashBytes, int probeLimit) { return engine_calls::NewGame(DefaultEngine(), hashBytes, probeLimit); }
void FreeHash() { engine_calls::FreeHash(DefaultEngine()); }
int SetPosition(const char* text) { return engine_calls::SetPosition(DefaultEngine(), text); }
int PlayMove(int move, int promotionLetter) { return engine_calls::PlayMove(DefaultEngine(), move, promotionLetter); }
void SetTimeControl(int controlType, int param1, int param2, int param3, int param4) { engine_calls::SetTimeControl(DefaultEngine(), controlType, param1, param2, param3, param4); }
void SetMoveNumber(int moveNumber) { engine_calls::SetMoveNumber(DefaultEngine(), moveNumber); }
int Go(int linesWanted, int mode) { return engine_calls::Go(DefaultEngine(), linesWanted, mode); }
int PonderHit() { return engine_calls::PonderHit(DefaultEngine()); }
int StopNow() { return engine_calls::StopNow(DefaultEngine()); }
int TimeUp() { return engine_calls::TimeUp(DefaultEngine()); }
void SetOptions(const int32_t* options) { engine_calls::SetOptions(DefaultEngine(), options); }

void GetDefaultOptions(int32_t* options) {
    if (options == nullptr) return;
    const EngineOptions& d = DefaultOptions;
    const int32_t values[7] = {d.noTacticalReduction, d.randomOpening, d.noWinRule, d.reserved,
                               DefaultContempt, d.rootFloor, d.clearHashEachThink};
    for (int i = 0; i < 7; ++i) options[i] = values[i];
}

int ClearHash() { return engine_calls::ClearHash(DefaultEngine()); }

}  // namespace vigil::operations
