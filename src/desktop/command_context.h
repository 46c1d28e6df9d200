#pragma once

// What the command bodies are given besides their decoded arguments: the host inputs.

#include <string_view>

namespace velmora {

class App;
class PendingFile;
class PolicyState;
class TaskPool;
struct DesktopState;

// Built by the shell's command handler for one call, valid while that call is dispatched; a body
// that answers later (a task, a worker) copies what it needs instead of keeping the context.
struct CommandContext {
    App* app { nullptr }; // the application handle; never null in the program
    std::string_view window_label; // the calling window: "main", "island" or "stage"
    PolicyState& policy;
    PendingFile* pending_file { nullptr }; // never null in the program
    TaskPool& tasks; // runs the commands that must not hold up the event loop
    DesktopState* desktop { nullptr }; // the desktop's services (a test's are fakes); never null
};

} // namespace velmora
