#pragma once

#include <string>
#include <string_view>

namespace velmora::linux_backend {

// The user script injected at document start into the top frame of app pages: the bridge globals
// for the window `label`, carrying `token` on every call.
std::string webkit_bridge_script(std::string_view label, std::string_view token);

} // namespace velmora::linux_backend
