#pragma once

// Where every command call from a page enters the program, for every backend: the window's grants
// first, then the shell's own operations, then the program's handler.

#include "platform/app.h"

namespace velmora {

// Loop thread only. Answers the call exactly once (now, or later through the reply the handler
// keeps).
void handle_page_call(App& app, CommandCall call);

// Loop thread only. The shell's own operations ("shell." names); the grant is already checked.
void answer_shell_operation(App& app, CommandCall& call);

} // namespace velmora
