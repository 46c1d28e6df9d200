#pragma once

// The text tests the mesh control makes on what the client and the system report, on UTF-8 text.
// Case and white space follow ICU's Unicode data (platform/unicode.h), as everywhere else.

#include "platform/unicode.h"

#include <string>
#include <string_view>

namespace velmora {

// One code point onto UTF-8 text.
void append_utf8(std::string& out, char32_t code_point);

} // namespace velmora
