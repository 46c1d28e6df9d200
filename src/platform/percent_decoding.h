#pragma once

// Percent-encoded text as URLs carry it: the request paths of the app origin and the file URIs of a
// drag.

#include <string>
#include <string_view>

namespace velmora {

// The value of one hexadecimal digit (either case), or -1.
int hex_digit_value(char c);

// Every "%XX" with two hexadecimal digits becomes its byte; a "%" without them stays as it is. The
// result is bytes, not necessarily UTF-8.
std::string percent_decode(std::string_view text);

} // namespace velmora
