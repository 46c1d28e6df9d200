#include "platform/security_policy.h"

#include <algorithm>

namespace velmora {

bool SecurityPolicy::is_hash_exempt(std::string_view directive) const
{
    return std::find(hash_exempt_directives.begin(), hash_exempt_directives.end(), directive)
        != hash_exempt_directives.end();
}

std::string SecurityPolicy::header_value(std::vector<std::string> const& script_sources) const
{
    std::string header;
    for (auto const& [directive, sources] : csp) {
        if (!header.empty())
            header += "; ";
        header += directive + " " + sources;
        if (directive == "script-src" && !is_hash_exempt(directive)) {
            for (auto const& source : script_sources)
                header += " " + source;
        }
    }
    return header;
}

} // namespace velmora
