#pragma once

#include "platform/result.h"

#include <string>

namespace velmora {

// The full path of the running program file, links resolved.
Result<std::string> current_program_path();

} // namespace velmora
