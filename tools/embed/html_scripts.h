#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::embed {

// The text of every inline script a browser would run from this page, in document order: scripts
// with a src attribute and data blocks (JSON, templates) are left out.
std::vector<std::string_view> inline_scripts(std::string_view html);

// "'sha256-<base64>'", the source form a Content-Security-Policy uses for one script.
std::string csp_sha256_source(std::string_view script);

} // namespace velmora::embed
