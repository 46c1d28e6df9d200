#pragma once

// One run of the shell, from the single-instance guard to the end of the event loop. The order and
// the fatal paths are the same on every system, so they are written once here; a backend supplies
// only the loop, the toolkit's start and end, and its windows.

#include "platform/app.h"

#include <memory>

namespace velmora {

// What differs per system. Every method is called once (create_window once per window) on the thread
// that runs the shell, which becomes the loop thread.
class ShellBackend {
public:
    virtual ~ShellBackend() = default;

    // Made before the single-instance guard: a hand-over that arrives while the windows are being
    // created waits in this loop.
    virtual std::unique_ptr<LoopBackend> create_loop() = 0;
    // After the guard, before the first window: the display and what every window shares.
    virtual Result<void> start(AppContext const& context) = 0;
    virtual std::unique_ptr<Window> create_window(WindowDefinition const& definition) = 0;
    // Returns when the loop has been told to quit.
    virtual void run_loop() = 0;
    // After every window is gone: releases what start made.
    virtual void stop() = 0;
};

// The backend of the system the program is built for (platform/<system>/shell.cpp).
std::unique_ptr<ShellBackend> create_shell_backend(std::shared_ptr<AppCore> const& core);

// Claims the single instance when the core asks for it (a later start hands over and ends with code
// 0), creates the windows marked for creation at start in list order, runs the setup hook, then the
// loop. A window label that is already taken or a failing setup hook ends the program with "Failed
// to setup app: ..." on standard error and code 101. An error when the guard or the backend cannot
// start.
Result<void> run_shell(std::shared_ptr<AppCore> core, ShellBackend& backend);

} // namespace velmora
