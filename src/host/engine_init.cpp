#include "eval/eval_state.h"
#include "host/bridges.h"
#include "host/engine_api.h"
#include "search/hooks.h"
#include "host/interface_state.h"
#include "host/operations.h"
#include "search/search_state.h"

namespace vigil {

void InitialiseEngine(const HostCallbacks* callbacks, EngineFunctions* functions) {
    // 1. The thirteen operations; slot 5 keeps whatever the host put there.
    if (functions != nullptr) {
        functions->NewGame = operations::NewGame;
        functions->FreeHash = operations::FreeHash;
        functions->SetPosition = operations::SetPosition;
        functions->PlayMove = operations::PlayMove;
        functions->SetTimeControl = operations::SetTimeControl;
        functions->SetMoveNumber = operations::SetMoveNumber;
        functions->Go = operations::Go;
        functions->PonderHit = operations::PonderHit;
        functions->StopNow = operations::StopNow;
        functions->TimeUp = operations::TimeUp;
        functions->SetOptions = operations::SetOptions;
        functions->GetDefaultOptions = operations::GetDefaultOptions;
        functions->ClearHash = operations::ClearHash;
    }
    ModuleEngine& module = DefaultEngine();
    // 2. The host's callbacks, copied so its table need not outlive the call.
    module.host.HostCalls = callbacks != nullptr ? *callbacks : HostCallbacks{};
    // 3. Options back to the defaults.
    module.engine.CurrentOptions = DefaultOptions;
    module.context.eval.Contempt = DefaultContempt;
    // 4. Think's threshold for a quick move.
    module.engine.QuickMoveThreshold = -MaxScore;
    // 5. The engine's report hooks lead to the host through the bridges.
    module.engine.LineReportHook = LineReportBridge;
    module.engine.CurrentMoveHook = CurrentMoveBridge;
    module.engine.BoardProbeHook = BoardProbeBridge;
    module.engine.TimerHook = TimerBridge;
}

}  // namespace vigil
