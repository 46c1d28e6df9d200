#pragma once

#include "platform/json.h"
#include "platform/result.h"

namespace velmora {

// The window operations that bring a window to the front.
class FrontableWindow {
public:
    virtual ~FrontableWindow() = default;
    virtual Result<void> unminimize() = 0;
    virtual Result<void> show() = 0;
    virtual Result<void> set_focus() = 0;
};

// Unminimize, show and focus `main` (null when it does not exist), each failure dropped. Also run
// by the tray, the clipboard shortcut and a second start.
void show_main_window(FrontableWindow* main);

// Command body of `desktop_show_main`.
Result<Json> desktop_show_main(FrontableWindow* main);

} // namespace velmora
