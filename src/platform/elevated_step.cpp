#include "platform/elevated_step.h"

#include <map>
#include <mutex>

namespace velmora {

namespace {

constexpr int unknown_step_exit_code = 2;

struct Steps {
    std::mutex mutex;
    std::map<std::string, ElevatedStep, std::less<>> by_name;
};

// Built on first use, so registrations from other files' initialisation find it ready.
Steps& steps()
{
    static Steps instance;
    return instance;
}

} // namespace

bool register_elevated_step(std::string_view name, ElevatedStep step)
{
    auto& registry = steps();
    std::lock_guard lock(registry.mutex);
    return registry.by_name.emplace(std::string(name), step).second;
}

std::optional<int> run_elevated_step(std::vector<std::string> const& arguments)
{
    if (arguments.size() < 2 || arguments[1] != elevated_step_flag)
        return std::nullopt;
    ElevatedStep step = nullptr;
    if (arguments.size() == 3) {
        auto& registry = steps();
        std::lock_guard lock(registry.mutex);
        if (auto const found = registry.by_name.find(arguments[2]); found != registry.by_name.end())
            step = found->second;
    }
    return step ? step() : unknown_step_exit_code;
}

} // namespace velmora
