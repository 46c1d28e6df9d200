#pragma once

// The clipboard and file commands' text checks, on the program's one Unicode module.

#include "platform/unicode.h"

#include <string_view>

namespace velmora {

// The text without leading and trailing Unicode white space (the White_Space property).
inline std::string_view trim_white_space(std::string_view text) { return trim_unicode_white_space(text); }

} // namespace velmora
