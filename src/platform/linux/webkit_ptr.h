#pragma once

#if !defined(__linux__)
#    error "This file belongs to the Linux backend"
#endif

// Linux: WebKitGTK, libsoup and cairo. Owners for the web engine's handles, beside the GLib ones.

#include "platform/linux/glib_ptr.h"

#include <cairo.h>
#include <webkit2/webkit2.h>

namespace velmora {

using CairoRegionPtr = HandlePtr<cairo_region_t, cairo_region_destroy>;
using UserScriptPtr = HandlePtr<WebKitUserScript, webkit_user_script_unref>;
using SecurityOriginPtr = HandlePtr<WebKitSecurityOrigin, webkit_security_origin_unref>;
using ScriptMessageReplyPtr = HandlePtr<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

} // namespace velmora
