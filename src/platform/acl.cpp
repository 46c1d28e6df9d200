#include "platform/acl.h"

#include <algorithm>
#include <optional>

namespace velmora {

namespace {

std::string_view service_name(ShellService service)
{
    switch (service) {
    case ShellService::app:
        return "app";
    case ShellService::event:
        return "event";
    case ShellService::window:
        return "window";
    }
    return "";
}

// Which names one identifier grants; nothing when it is not a known identifier.
std::optional<std::vector<std::string>> expand(
    std::string_view identifier, std::span<CommandPermission const> command_permissions)
{
    for (auto const& permission : command_permissions) {
        if (permission.identifier == identifier)
            return permission.allowed;
    }
    for (auto service : { ShellService::app, ShellService::event, ShellService::window }) {
        if (identifier != shell_default_set_identifier(service))
            continue;
        std::vector<std::string> names;
        for (auto const& operation : shell_operations) {
            if (operation.service == service && operation.in_default_set)
                names.emplace_back(operation.name);
        }
        return names;
    }
    for (auto const& operation : shell_operations) {
        if (!operation.in_default_set && identifier == shell_operation_identifier(operation.name))
            return std::vector<std::string> { std::string(operation.name) };
    }
    return std::nullopt;
}

} // namespace

std::string shell_default_set_identifier(ShellService service)
{
    return "shell-" + std::string(service_name(service)) + ":default";
}

std::string shell_operation_identifier(std::string_view operation) { return "shell:allow-" + std::string(operation); }

std::string command_permission_identifier(std::string_view verb, std::string_view command)
{
    std::string identifier = std::string(verb) + "-" + std::string(command);
    std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(verb.size()), identifier.end(), '_', '-');
    return identifier;
}

Result<ResolvedAcl> resolve_acl(
    std::span<WindowCapability const> capabilities, std::span<CommandPermission const> command_permissions)
{
    ResolvedAcl acl;
    for (auto const& capability : capabilities) {
        auto pattern = LabelPattern::compile(capability.window);
        if (!pattern)
            return pattern.error();
        for (auto const& identifier : capability.permissions) {
            auto names = expand(identifier, command_permissions);
            if (!names)
                return make_error("unknown permission \"" + identifier + "\" in " + capability.identifier);
            for (auto const& name : *names)
                acl[name].push_back(Grant { pattern.value() });
        }
    }
    return acl;
}

bool acl_allows(ResolvedAcl const& acl, std::string_view name, std::string_view window_label)
{
    auto it = acl.find(name);
    if (it == acl.end())
        return false;
    return std::any_of(
        it->second.begin(), it->second.end(), [&](Grant const& grant) { return grant.window.matches(window_label); });
}

} // namespace velmora
