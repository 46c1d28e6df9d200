/*
 * Fills an application core with the fixture's context, a fake loop and one fake window per label,
 * and finds a window's fake again by going through App as ordinary code does.
 */
#include "support/fake_shell.h"

#include "startup/app_context.h"

#include <stdexcept>

namespace velmora {
AssetTable fixture_asset_table();
}

namespace velmora::testing {

FakeShell::FakeShell(std::vector<std::string> const& labels)
    : core(std::make_shared<AppCore>())
{
    core->context.emplace(create_app_context(fixture_asset_table()).value());
    auto fake_loop = std::make_unique<FakeLoop>();
    // Taken before the move: the core owns the loop, and this pointer is only a view of it.
    loop = fake_loop.get();
    core->loop = std::move(fake_loop);
    for (auto const& label : labels) {
        auto backend = std::make_unique<FakeWindowBackend>();
        backend->label = label;
        backend->journal = &journal;
        core->windows.push_back(std::make_unique<Window>(label, std::move(backend)));
    }
}

FakeWindowBackend& FakeShell::window(std::string_view label)
{
    auto* window = App(core).window(label);
    if (!window)
        throw std::out_of_range(std::string(label));
    // Valid because the constructor gives each window a FakeWindowBackend.
    return static_cast<FakeWindowBackend&>(window->native());
}

} // namespace velmora::testing
