#include "platform/command_call.h"

#include <utility>

namespace velmora {

Reply::Reply(Sink sink)
    : m_sink(std::move(sink))
{ }

Reply::Reply(Reply&& other) noexcept
    : m_sink(std::exchange(other.m_sink, nullptr))
{ }

Reply& Reply::operator=(Reply&& other) noexcept
{
    if (this != &other) {
        if (m_sink)
            send(CommandResult::failure(unanswered_text));
        m_sink = std::exchange(other.m_sink, nullptr);
    }
    return *this;
}

Reply::~Reply()
{
    if (m_sink)
        send(CommandResult::failure(unanswered_text));
}

void Reply::send(CommandResult result)
{
    auto sink = std::exchange(m_sink, nullptr);
    if (sink)
        sink(std::move(result));
}

} // namespace velmora
