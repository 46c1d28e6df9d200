/*
 * Gives out the same program list on each collection while counting the collections, and keeps a
 * copy of each entry it is asked to launch.
 */
#pragma once

// An installed-program list given by the test; launches are recorded, none is started.

#include "platform/app_source.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

class FakeAppSource final : public AppSource {
public:
    explicit FakeAppSource(std::vector<AppEntry> entries = {})
        : m_entries(std::move(entries))
    { }

    std::vector<AppEntry> collect() override
    {
        ++m_collections;
        return m_entries;
    }

    Result<void> launch(AppEntry const& entry) override
    {
        // Recorded before the failure is looked at, so a launch that fails still appears in
        // launched().
        m_launched.push_back(entry);
        if (m_failure)
            return make_error(*m_failure);
        return {};
    }

    // Stays in force for each later launch; there is no reset.
    void fail_launches_with(std::string text) { m_failure = std::move(text); }
    std::vector<AppEntry> const& launched() const { return m_launched; }
    int collections() const { return m_collections; }

private:
    std::vector<AppEntry> m_entries;
    std::vector<AppEntry> m_launched;
    std::optional<std::string> m_failure;
    int m_collections { 0 };
};

} // namespace velmora::testing
