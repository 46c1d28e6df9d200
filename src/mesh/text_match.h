#pragma once

// The text tests the mesh control makes on what the client and the system report, on UTF-8 text.

#include <string>
#include <string_view>

namespace velmora {

// Without the Unicode white space (tabs, line ends, spaces, no-break and ideographic spaces...) at
// both ends.
std::string_view trim_unicode_whitespace(std::string_view text);

// Lower-cased for a comparison that ignores letter case: ASCII, Latin-1, Latin Extended-A, Greek
// and Cyrillic letters, which covers the folder names a program path holds in practice; other
// characters, and bytes that are not UTF-8, stay as they are.
std::string unicode_lower(std::string_view text);

// One code point onto UTF-8 text.
void append_utf8(std::string& out, char32_t code_point);

} // namespace velmora
