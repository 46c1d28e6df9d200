#pragma once

namespace velmora {

// The program's entry after the runtime's own start-up: runs run_app and nothing else.
int app_main();

void run_app();

} // namespace velmora
