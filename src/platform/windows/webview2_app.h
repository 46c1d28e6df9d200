#pragma once

#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// What a window's web view hands to the running application: the embedded table for the app
// origin, the window's grants and the program's handler for calls, the loop for replies.

#include "platform/app.h"
#include "platform/windows/webview2_view.h"

#include <memory>
#include <string>

namespace velmora {

// Loop thread only. The hooks of every view of the application behind `core`.
WebView2Hooks app_webview2_hooks(std::weak_ptr<AppCore> core);

} // namespace velmora
