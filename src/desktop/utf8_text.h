#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velmora {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::span<std::uint8_t const> bytes);

// True when the text is empty or holds only Unicode white space. Invalid UTF-8 is not blank.
bool is_blank(std::string_view text);

} // namespace velmora
