#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

// The one web context the three windows share (local storage and BroadcastChannel reach across
// them), with the app scheme that serves the embedded pages.

#include "platform/app.h"

#include <webkit2/webkit2.h>

namespace velmora {

// Loop thread only. Sets everything that must be known before the first window exists: the
// storage folders, the app scheme and its handler, the notification grant of our origin. The
// handler reads `core`, which must outlive the context.
WebKitWebContext* create_shared_web_context(std::shared_ptr<AppCore> const& core);

} // namespace velmora
