#include "platform/json.h"

namespace velmora {

std::string write_json(Json const& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string write_json(OrderedJson const& value)
{
    return value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

} // namespace velmora
