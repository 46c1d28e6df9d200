#pragma once

// The client policy the web UI sets: which sensitive desktop verbs may run and which installed
// programs may be started. Never stored; the web UI sends it again after every start, so until then
// every verb is refused.

#include <mutex>
#include <set>
#include <string>

namespace velmora {

struct ClientPolicy {
    std::set<std::string> verbs; // exact bytes; case and accents count
    bool strict_apps { false };
    std::set<std::string> allowed_apps;
};

// One lock over the three fields together, held only for one read or one replacement.
class PolicyState {
public:
    static constexpr char const* type_name = "app_lib::PolicyState";

    ClientPolicy snapshot() const
    {
        std::lock_guard lock(m_mutex);
        return m_policy;
    }

    void replace(ClientPolicy policy)
    {
        std::lock_guard lock(m_mutex);
        m_policy = std::move(policy);
    }

private:
    mutable std::mutex m_mutex;
    ClientPolicy m_policy;
};

} // namespace velmora
