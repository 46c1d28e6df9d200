/*
 * Keeps grants in queues, oldest first, and spends one per successful take. Expiry looks only at
 * the front, so it counts on callers passing times that do not go backwards.
 */
#include "platform/timed_grants.h"

namespace velmora {

void TimedGrants::grant(Clock::time_point now)
{
    // A full queue gives up its oldest grant for the new one.
    if (m_waiting.size() == most_waiting)
        m_waiting.pop_front();
    m_waiting.push_back(now);
}

bool TimedGrants::take(Clock::time_point now)
{
    // A grant exactly as old as the lifetime still counts.
    while (!m_waiting.empty() && now - m_waiting.front() > m_lifetime)
        m_waiting.pop_front();
    if (m_waiting.empty() || m_waiting.front() > now)
        return false;
    m_waiting.pop_front();
    return true;
}

namespace {

std::string_view without_fragment(std::string_view address) { return address.substr(0, address.find('#')); }

} // namespace

void AddressGrants::grant(std::string_view address, Clock::time_point now)
{
    if (m_waiting.size() == most_waiting)
        m_waiting.pop_front();
    m_waiting.emplace_back(std::string(without_fragment(address)), now);
}

bool AddressGrants::take(std::string_view address, Clock::time_point now)
{
    while (!m_waiting.empty() && now - m_waiting.front().second > m_lifetime)
        m_waiting.pop_front();
    auto wanted = without_fragment(address);
    for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
        // Takes the oldest match, so granting an address twice allows two takes.
        if (it->first == wanted && it->second <= now) {
            m_waiting.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace velmora
