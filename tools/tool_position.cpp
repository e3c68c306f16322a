/*
 * Prints the commands' input errors, and restores default options, contempt and key tables before
 * SetPosition reads the text, so earlier settings don't carry over.
 */
#include <cstdio>

#include "commands.h"
#include "game/keys.h"
#include "game/position.h"
#include "host/interface_state.h"
#include "search/search_state.h"
#include "tool_context.h"

namespace vigil::tool {

int BadInput(const char* message) {
    std::fprintf(stderr, "vigil-tool: %s\n", message);
    return 2;
}

bool SetUpToolPosition(const char* text) {
    cx.engine->CurrentOptions = DefaultOptions;
    cx.eval.Contempt = DefaultContempt;
    BuildKeyTables(cx);
    return SetPosition(cx, text) == 0;
}

}  // namespace vigil::tool
