#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

// Downloads that pages start (a blob saved under a name, an answer marked as an attachment in a
// pop-up window) go to the user's download folder, under a name no page can steer elsewhere.

#include <filesystem>
#include <webkit2/webkit2.h>

namespace velmora {

// The user's XDG download folder, or "Downloads" in the home folder when none is set.
std::filesystem::path user_download_folder();

// Loop thread only. Every download of the context's views is saved in the user's download folder
// under the names of platform/download_names.h. A download of our own origin (our pages' blobs)
// goes ahead; any other needs a click or an Enter or Space of the user's in its view just before,
// one download for each (watch_download_gestures), so a frame of another site or a pop-up cannot
// fill the folder unasked. The engine's own word for a gesture does not serve: it counts a frame
// that a page's script made while loading as made by the user.
void install_page_downloads(WebKitWebContext* context);

// Loop thread only. Counts the user's clicks and Enter or Space presses in `view` as gestures.
void watch_download_gestures(WebKitWebView* view);

// Loop thread only. Moves one waiting gesture of `from`, if any, to `to`: the click that opened a
// pop-up is the pop-up's.
void pass_download_grant(WebKitWebView* from, WebKitWebView* to);

} // namespace velmora
