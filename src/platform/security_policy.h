#pragma once

// The content security policy the shell puts on every HTML page it serves, and how the header is
// written from it.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct SecurityPolicy {
    std::map<std::string, std::string> csp; // directive name -> source list
    std::vector<std::string> hash_exempt_directives;

    bool is_hash_exempt(std::string_view directive) const;
    // The header text with extra script sources (hashes, nonces) appended to script-src; a directive
    // in hash_exempt_directives is never extended.
    std::string header_value(std::vector<std::string> const& script_sources) const;
};

} // namespace velmora
