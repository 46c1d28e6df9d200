#include "platform/timed_grants.h"

namespace velmora {

void TimedGrants::grant(Clock::time_point now)
{
    if (m_waiting.size() == most_waiting)
        m_waiting.pop_front();
    m_waiting.push_back(now);
}

bool TimedGrants::take(Clock::time_point now)
{
    while (!m_waiting.empty() && now - m_waiting.front() > m_lifetime)
        m_waiting.pop_front();
    if (m_waiting.empty() || m_waiting.front() > now)
        return false;
    m_waiting.pop_front();
    return true;
}

} // namespace velmora
