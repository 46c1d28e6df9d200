// This process's call token, apart from the envelope's reading, which the fuzz targets build
// without the log.

#include "platform/bridge_envelope.h"
#include "platform/log.h"

namespace velmora {

std::string const& process_bridge_token()
{
    static std::string const token = [] {
        auto made = make_bridge_token();
        if (!made) {
            log(LogLevel::error, made.error().text);
            return std::string();
        }
        return std::move(made.value());
    }();
    return token;
}

} // namespace velmora
