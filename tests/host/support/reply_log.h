#pragma once

// Collects the answers of Replies, from any thread, so a test can count them and wait for late ones.

#include "platform/command_call.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace velmora::testing {

class ReplyLog {
public:
    Reply reply()
    {
        return Reply([this](CommandResult result) {
            std::lock_guard lock(m_mutex);
            m_results.push_back(std::move(result));
            m_changed.notify_all();
        });
    }

    CommandCall call(std::string window, std::string name, Payload payload)
    {
        return CommandCall { std::move(window), std::move(name), std::move(payload), reply() };
    }

    // Fails instead of hanging when the answers do not come.
    bool wait_for(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_results.size() >= count; });
    }

    std::vector<CommandResult> results() const
    {
        std::lock_guard lock(m_mutex);
        return m_results;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CommandResult> m_results;
};

} // namespace velmora::testing
