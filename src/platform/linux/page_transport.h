#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

// How a page of ours reaches the host: two globals injected into the top frame of app-origin pages,
// and one script message handler with reply on the window's own content manager, so the calling
// window is known from where the message arrives and never from what it says.

#include "platform/app.h"

#include <webkit2/webkit2.h>

namespace velmora {

// This process's random token; every call must present it.
std::string const& page_bridge_token();

// Loop thread only. Installs the globals and the handler for one window's pages.
void install_page_transport(std::shared_ptr<AppCore> const& core, WebKitUserContentManager* content,
    WebKitWebView* view, std::string const& label);

// Loop thread only. The window's calls now come from `view`, a new view on the same content manager
// that install_page_transport was given.
void move_page_transport(WebKitUserContentManager* content, WebKitWebView* view);

// Loop thread only. True, once for each, when the bridge of the view's own top page announced a
// microphone request a moment ago (platform/timed_grants.h); the grant is used up.
bool take_capture_grant(WebKitWebView* view);

// Loop thread only. The next load of `uri` in the view's top frame is one of ours: the program's own
// load or reload of the window's page. Our top page reports its own navigations itself.
void expect_top_navigation(WebKitWebView* view, std::string_view uri);

// Loop thread only. True, once for each, when the program or the bridge of the view's own top page
// said a moment ago that the top frame loads `uri` (fragments aside); the report is used up. Nothing
// else may replace a window's page: a frame of any origin that navigates the top has said nothing.
bool take_top_navigation(WebKitWebView* view, std::string_view uri);

// Loop thread only. Reports files dragged onto the view from outside the program to the page of the
// window `label` as its "shell:drag-*" events. The view stays the drop target, so its page keeps
// its own HTML drag-and-drop.
void install_file_drag_reports(std::shared_ptr<AppCore> const& core, WebKitWebView* view, std::string const& label);

} // namespace velmora
