#pragma once

// Random bytes from the system's cryptographic source, for secrets such as the bridge's call token.

#include "platform/result.h"

#include <span>

namespace velmora {

// Any thread. Fills every byte, or fails with nothing to be used.
Result<void> fill_random(std::span<unsigned char> bytes);

} // namespace velmora
