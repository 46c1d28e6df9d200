#include "fake_shell.h"

#include "startup/app_context.h"

namespace velmora {
AssetTable fixture_asset_table();
}

namespace velmora::testing {

FakeShell::FakeShell(std::vector<std::string> const& labels)
    : core(std::make_shared<AppCore>())
{
    core->context.emplace(create_app_context(fixture_asset_table()).value());
    auto fake_loop = std::make_unique<FakeLoop>();
    loop = fake_loop.get();
    core->loop = std::move(fake_loop);
    for (auto const& label : labels)
        core->windows.push_back(std::make_unique<Window>(label, std::make_unique<FakeWindowBackend>()));
}

FakeWindowBackend& FakeShell::window(std::string_view label)
{
    return static_cast<FakeWindowBackend&>(App(core).window(label)->native());
}

} // namespace velmora::testing
