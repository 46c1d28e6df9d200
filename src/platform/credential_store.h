#pragma once

// The system's store of secrets for the current user. Each credential is one item named by its
// target, holding opaque bytes that come back exactly as they were written.

#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// Any thread. Each call blocks until the system's store has answered (on Linux a round trip over the
// session bus), so a caller on the loop thread keeps to the few short session reads and writes.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // Replaces the credential of `target` whole (creating it when absent).
    virtual Result<void> write(std::string const& target, std::string const& user, std::span<std::uint8_t const> bytes)
        = 0;
    // The stored bytes; none when there is no such credential.
    virtual Result<std::optional<std::vector<std::uint8_t>>> read(std::string const& target) = 0;
    // Deleting a credential that does not exist is not an error.
    virtual Result<void> remove(std::string const& target) = 0;
};

// The store of this system (on Linux the Secret Service of the session bus). Never falls back to a
// file: without a store every operation fails.
std::unique_ptr<CredentialStore> create_credential_store();

} // namespace velmora
