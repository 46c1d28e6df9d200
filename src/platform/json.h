#pragma once

// The JSON the host and the pages exchange: the library's value types and the one way they are
// written for a page.

#include <nlohmann/json.hpp>
#include <string>

namespace velmora {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// JSON as the pages read it: no white space, UTF-8 kept as it is (invalid sequences replaced), only
// the quote, the backslash and control characters escaped.
std::string write_json(Json const& value);
std::string write_json(OrderedJson const& value);

} // namespace velmora
