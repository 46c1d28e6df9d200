#pragma once

// A system opener that opens nothing: it records each target and answers as told.

#include "platform/system_open.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

class RecordingOpener final : public SystemOpener {
public:
    Result<void> open(std::string const& target) override
    {
        std::lock_guard lock(m_mutex);
        m_targets.push_back(target);
        if (m_failure)
            return make_error(*m_failure);
        return {};
    }

    void fail_with(std::string text) { m_failure = std::move(text); }

    std::vector<std::string> targets() const
    {
        std::lock_guard lock(m_mutex);
        return m_targets;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_targets;
    std::optional<std::string> m_failure;
};

} // namespace velmora::testing
