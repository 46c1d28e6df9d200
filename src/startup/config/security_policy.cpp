#include "startup/config/security_policy.h"

#include <algorithm>

namespace velmora {

SecurityPolicy security_policy()
{
    SecurityPolicy policy;
    policy.csp = {
        { "base-uri", "'self'" },
        { "connect-src", "'self' ipc: " + std::string(ipc_http_origin) + " http: https: ws: wss:" },
        { "default-src", "'self'" },
        { "font-src", "'self' data: " + std::string(web_font_file_origin) },
        { "form-action", "'self'" },
        { "frame-src", "'self' blob: http: https:" },
        { "img-src", "'self' data: blob: http: https:" },
        { "media-src", "'self' data: blob: http: https:" },
        { "object-src", "'none'" },
        { "script-src", "'self'" },
        { "style-src", "'self' 'unsafe-inline' " + std::string(web_font_stylesheet_origin) },
        { "worker-src", "'self' blob:" },
    };
    policy.hash_exempt_directives = { "style-src" };
    return policy;
}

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
