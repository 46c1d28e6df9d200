#include "platform/app_source.h"

namespace velmora {

AppSource& system_app_source()
{
    static std::unique_ptr<AppSource> const source = make_system_app_source();
    return *source;
}

} // namespace velmora
