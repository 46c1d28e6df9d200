#include "startup/config/security_policy.h"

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

} // namespace velmora
