#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The bytes as UTF-8 text: every invalid sequence (also an overlong form, a surrogate or a code point
// above U+10FFFF) becomes U+FFFD, one replacement per maximal invalid subpart.
std::string utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Without the Unicode white space (White_Space property) at both ends.
std::string_view trim_unicode_whitespace(std::string_view text);

} // namespace velmora
