#if !defined(_WIN32)
#    error "This file is the Windows implementation of platform/random.h"
#endif

// Windows: the system's preferred generator through CNG (bcrypt).

#include <windows.h>

#include <bcrypt.h>

#include "platform/random.h"

namespace velmora {

Result<void> fill_random(std::span<unsigned char> bytes)
{
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes.data(), ULONG(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return make_error("no hay fuente de números aleatorios");
    return {};
}

} // namespace velmora
