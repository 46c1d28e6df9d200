#include "startup/run_app.h"

#include "startup/app_context.h"
#include "startup/embedded_assets.h"

namespace velmora {

void run_app()
{
    // The shell that takes the context over arrives with the windows; until then start-up ends
    // once the compiled-in configuration has proven itself.
    [[maybe_unused]] AppContext context = create_app_context_or_exit(embedded_asset_table());
}

int app_main()
{
    run_app();
    return 0;
}

} // namespace velmora
