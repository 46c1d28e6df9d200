// The addresses of the end-to-end suite's fake box, fake pairing service and fake updater, handed to
// every page of a test-only program before its first script as `window.__velmoraRunSettings`. The
// suite's programs embed the same dist/ as build/velmora, which is built with no test address and
// never hands its pages any: the ports are the suite's, known only when it runs
// (scripts/with-box-relay.mjs holds them in VELMORA_REAL_BOX_PORT, VELMORA_REAL_PAIRING_PORT and
// VELMORA_REAL_UPDATER_PORT).
#pragma once

#include <cstdlib>
#include <string>

namespace velmora::real {

// Empty when the suite named none of them.
inline std::string run_settings_script()
{
    std::string settings;
    auto add = [&settings](char const* key, char const* variable, bool url) {
        char const* port = std::getenv(variable);
        if (!port || !*port)
            return;
        for (char const* c = port; *c; ++c) {
            if (*c < '0' || *c > '9')
                return;
        }
        settings += settings.empty() ? "" : ", ";
        settings += std::string("\"") + key + "\": \"" + (url ? "http://127.0.0.1:" : "") + port + "\"";
    };
    add("VITE_BOX_URL", "VELMORA_REAL_BOX_PORT", true);
    add("VITE_PAIRING_URL", "VELMORA_REAL_PAIRING_PORT", true);
    add("VITE_UPDATER_PORT", "VELMORA_REAL_UPDATER_PORT", false);
    if (settings.empty())
        return {};
    return "Object.defineProperty(window, \"__velmoraRunSettings\", { value: Object.freeze({ " + settings + " }) });";
}

} // namespace velmora::real
