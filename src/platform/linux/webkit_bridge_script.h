#pragma once

#include <string>
#include <string_view>

namespace velmora::linux_backend {

// The isolated script world that alone holds the host's message handler and the call token; no page
// script and no other frame runs in it.
inline constexpr char const* bridge_world_name = "velmora-bridge";

// The page's side, injected at document start into the top frame of app pages: the bridge globals
// for the window `label`, with no way to the host but the world's private port.
std::string webkit_bridge_page_script(std::string_view label);

// The world's side, injected into `bridge_world_name` in the same frames: the handler, the call
// `token` every call carries, and the way in for the host's events.
std::string webkit_bridge_world_script(std::string_view token);

} // namespace velmora::linux_backend
