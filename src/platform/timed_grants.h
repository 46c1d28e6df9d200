#pragma once

// Grants that last a short while and are used up one at a time: an announcement of our own top
// page before it asks for the microphone, a user's gesture before a download that is not our own.
// The web engines do not say which frame asks for a device or starts a download, so the host hands
// such things out only against what it saw of the user or of our own page just before. Loop thread
// only.

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace velmora {

class TimedGrants {
public:
    using Clock = std::chrono::steady_clock;

    // Grants waiting at once; a page that earns more without using them gains nothing.
    static constexpr std::size_t most_waiting = 4;

    explicit TimedGrants(std::chrono::milliseconds lifetime)
        : m_lifetime(lifetime)
    { }

    void grant(Clock::time_point now);

    // True, once for each grant, when one made at most the lifetime before `now` is waiting.
    bool take(Clock::time_point now);

private:
    std::chrono::milliseconds m_lifetime;
    std::deque<Clock::time_point> m_waiting;
};

// Grants like those, each for one address: our top page's report that it is about to load one, or
// the program's own load. An address is compared without its fragment, which never reaches a
// response.
class AddressGrants {
public:
    using Clock = TimedGrants::Clock;

    static constexpr std::size_t most_waiting = 8;

    explicit AddressGrants(std::chrono::milliseconds lifetime)
        : m_lifetime(lifetime)
    { }

    void grant(std::string_view address, Clock::time_point now);

    // True, once for each grant, when one for `address` made at most the lifetime before `now` is
    // waiting.
    bool take(std::string_view address, Clock::time_point now);

private:
    std::chrono::milliseconds m_lifetime;
    std::deque<std::pair<std::string, Clock::time_point>> m_waiting;
};

// How long a report of our top page's own navigation waits for the page's answer; a load the
// engine is slow to answer under load still finds it.
inline constexpr std::chrono::milliseconds top_navigation_lifetime { 10000 };

// How long our top page's announcement waits for its microphone request.
inline constexpr std::chrono::milliseconds capture_grant_lifetime { 2000 };

} // namespace velmora
