// The front end's move timer is the one the hosts share.
#pragma once

#include "move_timer.h"

namespace vigil::uci {

using Clock = common::Clock;
using Timer = common::Timer;

}  // namespace vigil::uci
