#pragma once

#include <string>
#include <string_view>

namespace velmora {

// The text without leading and trailing Unicode white space (the White_Space property), for valid
// UTF-8; bytes that do not form white space are kept as they are.
std::string_view trim_white_space(std::string_view text);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

} // namespace velmora
