#pragma once

#include "platform/app.h"

namespace velmora {

// The island hot-zone poller: every 66 ms, and only while a left or right button is held, asks the
// loop thread about the windows and tells the island "island:hot" when its state changes. Runs
// until the program ends; any thread but the loop's.
[[noreturn]] void poll_island_hot_zone(App app);

} // namespace velmora
