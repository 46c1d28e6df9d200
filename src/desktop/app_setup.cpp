#include "desktop/startup_callbacks.h"

namespace velmora {

Result<void> handle_app_setup(App&) { return {}; }

} // namespace velmora
