/*
 * Defines the default options; the zero `reserved` yields one search thread.
 */
#include "search/options.h"

#include "board/constants.h"

namespace vigil {

const EngineOptions DefaultOptions = {0, 0, 1, 0, -MaxScore, 0};

}  // namespace vigil
