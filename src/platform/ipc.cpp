#include "platform/ipc.h"

namespace velmora {

std::string write_json(Json const& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string write_json(OrderedJson const& value)
{
    return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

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
