#pragma once

// Writing a body's outcome as the page's reply: success values as compact JSON (objects with a fixed
// key order as OrderedJson), a failure as its text unchanged.

#include "platform/command_call.h"
#include "platform/result.h"

#include <span>

namespace velmora {

inline void answer(Reply& reply, Result<void> const& outcome)
{
    if (outcome)
        reply.success("null");
    else
        reply.failure(outcome.error().text);
}

inline void answer(Reply& reply, Result<Json> const& outcome)
{
    if (outcome)
        reply.success(write_json(outcome.value()));
    else
        reply.failure(outcome.error().text);
}

inline void answer(Reply& reply, Result<OrderedJson> const& outcome)
{
    if (outcome)
        reply.success(write_json(outcome.value()));
    else
        reply.failure(outcome.error().text);
}

// An installed program's entry as {"name", "path"}, in this order; a list keeps the body's order,
// and no entries is the empty array.
template<typename Entry>
OrderedJson app_entry_json(Entry const& entry)
{
    OrderedJson object = OrderedJson::object();
    object["name"] = entry.name;
    object["path"] = entry.path;
    return object;
}

template<typename Entry>
OrderedJson app_entry_list_json(std::span<Entry const> entries)
{
    OrderedJson list = OrderedJson::array();
    for (auto const& entry : entries)
        list.push_back(app_entry_json(entry));
    return list;
}

} // namespace velmora
