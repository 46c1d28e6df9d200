#pragma once

// The client policy the web UI sets: which sensitive desktop verbs may run and which installed
// programs may be started. Never stored; the web UI sends it again after every start, so until then
// every verb is refused.

#include <mutex>
#include <set>
#include <string>
#include <string_view>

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

    // Whether verbs holds exactly this text; the lock is held for the lookup only.
    bool allows(std::string_view verb) const
    {
        std::lock_guard lock(m_mutex);
        return m_policy.verbs.contains(std::string(verb));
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

// The host's one policy check, for the verbs "open_app", "open_url" and "screenshot".
inline bool policy_allows(PolicyState const& policy, std::string_view verb) { return policy.allows(verb); }

// The text a command fails with when its verb is refused: "<verb> no está permitido (política del
// cliente)".
inline std::string policy_refusal_text(std::string_view verb)
{
    return std::string(verb) + " no está permitido (política del cliente)";
}

} // namespace velmora
