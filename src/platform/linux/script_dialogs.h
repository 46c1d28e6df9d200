#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

// A page's alert, confirm and prompt as the toolkit's own message dialogs over the page's window,
// rather than the web engine's box drawn inside the page.

#include <webkit2/webkit2.h>

namespace velmora {

// Loop thread only. Each dialog is modal to the view's window and answered without holding up the
// loop; the page waits for it as it would for any browser's dialog.
void install_script_dialogs(WebKitWebView* view);

} // namespace velmora
