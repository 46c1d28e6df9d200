#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The origins the policy names by role. The pages bundle every font they use, so nothing loads
// from the two web-font hosts; their origins stay in the policy for the web-font service's style
// sheet (fonts.googleapis.com) and font files (fonts.gstatic.com). The bridge speaks through the
// web view's script messages, never over HTTP; its HTTP form is the origin a shell that carries its
// calls as HTTP requests would use ("http://ipc.localhost").
inline constexpr std::string_view web_font_stylesheet_origin = "https://fonts.googleapis.com";
inline constexpr std::string_view web_font_file_origin = "https://fonts.gstatic.com";
inline constexpr std::string_view ipc_http_origin = "http://ipc.localhost";

struct SecurityPolicy {
    std::map<std::string, std::string> csp; // directive name -> source list
    std::vector<std::string> hash_exempt_directives;

    bool is_hash_exempt(std::string_view directive) const;
    // The header text with extra script sources (hashes, nonces) appended to script-src; a directive
    // in hash_exempt_directives is never extended.
    std::string header_value(std::vector<std::string> const& script_sources) const;
};

SecurityPolicy security_policy();

} // namespace velmora
