#pragma once

// The shell's text helpers, on the program's one Unicode module.

#include "platform/unicode.h"

#include <string>
#include <string_view>

namespace velmora {

// The bytes as UTF-8 text: every invalid sequence (also an overlong form, a surrogate or a code point
// above U+10FFFF) becomes U+FFFD.
inline std::string utf8_lossy(std::string_view bytes) { return lossy_utf8(bytes); }

} // namespace velmora
