#pragma once

// The program's three windows: the main window, the island and the stage.

#include "platform/window_definition.h"

#include <vector>

namespace velmora {

std::vector<WindowDefinition> window_definitions();

} // namespace velmora
