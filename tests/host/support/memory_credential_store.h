/*
 * Replaces the system's credential store with a map from target to user name and bytes. While
 * fail_with holds text, each operation returns it as an error before touching the map, so stored
 * items outlast a simulated failure.
 */
#pragma once

#include "platform/credential_store.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velmora::testing {

// Keeps credentials in memory; each operation can be told to fail with a system text.
class MemoryCredentialStore final : public CredentialStore {
public:
    Result<void> write(std::string const& target, std::string const& user, std::span<std::uint8_t const> bytes) override
    {
        if (!fail_with.empty())
            return make_error(fail_with);
        // A second write to the same target replaces both user and bytes.
        items[target] = { user, std::vector<std::uint8_t>(bytes.begin(), bytes.end()) };
        return {};
    }
    Result<std::optional<std::vector<std::uint8_t>>> read(std::string const& target) override
    {
        if (!fail_with.empty())
            return make_error(fail_with);
        auto it = items.find(target);
        // A missing target is a success with an empty optional, distinct from an error.
        if (it == items.end())
            return std::optional<std::vector<std::uint8_t>> {};
        return std::optional { it->second.second };
    }
    Result<void> remove(std::string const& target) override
    {
        if (!fail_with.empty())
            return make_error(fail_with);
        // Removing an absent target also succeeds.
        items.erase(target);
        return {};
    }

    std::map<std::string, std::pair<std::string, std::vector<std::uint8_t>>> items;
    std::string fail_with;
};

} // namespace velmora::testing
