#pragma once

#include "platform/security_policy.h"

#include <string_view>

namespace velmora {

// The origins the policy names by role. The pages bundle every font they use, so nothing loads
// from the two web-font hosts; their origins stay in the policy for the web-font service's style
// sheet (fonts.googleapis.com) and font files (fonts.gstatic.com). The bridge speaks through the
// web view's script messages, never over HTTP; its HTTP form is the origin a shell that carries its
// calls as HTTP requests would use ("http://ipc.localhost").
inline constexpr std::string_view web_font_stylesheet_origin = "https://fonts.googleapis.com";
inline constexpr std::string_view web_font_file_origin = "https://fonts.gstatic.com";
inline constexpr std::string_view ipc_http_origin = "http://ipc.localhost";

// The policy of the program's own pages.
SecurityPolicy security_policy();

} // namespace velmora
