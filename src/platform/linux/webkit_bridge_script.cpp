// Linux bridge scripts: the page's and the isolated world's sides of the WebKitGTK bridge, with the
// window's label and the call token written in.
#if !defined(__linux__)
#    error "This file is for Linux only."
#endif

#include "platform/linux/webkit_bridge_script.h"

#include "platform/json.h"
#include "webkit_bridge_source.h"

#include <stdexcept>

namespace velmora::linux_backend {

namespace {

void replace_once(std::string& text, std::string_view placeholder, std::string const& value)
{
    auto position = text.find(placeholder);
    if (position == std::string::npos)
        throw std::logic_error("bridge script placeholder missing");
    text.replace(position, placeholder.size(), value);
}

} // namespace

// JSON literals, so no label or token can end the string it stands in.
std::string webkit_bridge_page_script(std::string_view label)
{
    std::string script = webkit_bridge_source;
    replace_once(script, "__VELMORA_LABEL__", write_json(Json(std::string(label))));
    return script;
}

std::string webkit_bridge_world_script(std::string_view token)
{
    std::string script = webkit_bridge_world_source;
    replace_once(script, "__VELMORA_TOKEN__", write_json(Json(std::string(token))));
    replace_once(script, "__VELMORA_HOST_SIDE__", page_bridge_host_source);
    return script;
}

} // namespace velmora::linux_backend
