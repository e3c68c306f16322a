/*
 * Storage for the hook pointers, each null until a bridge is installed.
 */
#include "search/hooks.h"

namespace vigil {

LineReportFunction LineReportHook = nullptr;
CurrentMoveFunction CurrentMoveHook = nullptr;
BoardProbeFunction BoardProbeHook = nullptr;
TimerFunction TimerHook = nullptr;

}  // namespace vigil
