#if !defined(__linux__)
#    error "This file is the Linux implementation of platform/random.h"
#endif

// Linux: OpenSSL's generator (libssl-dev), seeded by the kernel.

#include "platform/random.h"

#include <openssl/rand.h>

namespace velmora {

Result<void> fill_random(std::span<unsigned char> bytes)
{
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        return make_error("no hay fuente de números aleatorios");
    return {};
}

} // namespace velmora
