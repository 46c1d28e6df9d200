#include "platform/app_source.h"

#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace velmora;
using namespace velmora::testing;

std::string entry(std::string const& name, std::string const& extra = {}, std::string const& exec = "true")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra;
}

class XdgApps : public ::testing::Test {
protected:
    XdgApps()
    {
        auto const machine = std::filesystem::path("machine") / "applications";
        m_temp.write(machine / "editor.desktop", entry("Editor de texto"));
        m_temp.write(machine / "hidden.desktop", entry("Oculto", "Hidden=true\n"));
        m_temp.write(machine / "nodisplay.desktop", entry("Sin menú", "NoDisplay=true\n"));
        m_temp.write(machine / "elsewhere.desktop", entry("Otro escritorio", "OnlyShowIn=NoSuchDesktop;\n"));
        m_temp.write(machine / "missing.desktop", entry("No instalado", "TryExec=/nonexistent/program\n"));
        m_temp.write(machine / "web.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org\n");
        m_temp.write(machine / "notes.txt", "not an entry");
        m_temp.write(machine / "kde" / "konsola.desktop", entry("Konsola"));
        auto const user = std::filesystem::path("user") / "applications";
        m_temp.write(user / "editor.desktop", entry("Editor de texto"));
        m_temp.write(user / "mio.desktop", entry("Mío"));

        m_env.set("XDG_DATA_DIRS", (m_temp.path() / "machine").c_str());
        m_env.set("XDG_DATA_HOME", (m_temp.path() / "user").c_str());
        m_env.set("XDG_CURRENT_DESKTOP", nullptr);
    }

    TempFolder m_temp;
    ScopedEnv m_env;
};

TEST_F(XdgApps, ListsShownApplicationEntriesMachineWideFirst)
{
    auto const entries = make_system_app_source()->collect();
    ASSERT_EQ(entries.size(), 4u);
    std::vector<std::string> machine { entries[0].name, entries[1].name };
    std::sort(machine.begin(), machine.end());
    EXPECT_EQ(machine, (std::vector<std::string> { "Editor de texto", "Konsola" }));
    std::vector<std::string> user { entries[2].name, entries[3].name };
    std::sort(user.begin(), user.end());
    EXPECT_EQ(user, (std::vector<std::string> { "Editor de texto", "Mío" }));
    for (auto const& found : entries)
        EXPECT_TRUE(found.path.ends_with(".desktop")) << found.path;
}

TEST_F(XdgApps, LaunchesTheEntrysOwnCommandWithoutWaitingForIt)
{
    auto const marker = m_temp.path() / "started";
    auto const path
        = m_temp.write("user/applications/toucher.desktop", entry("Toucher", {}, "/usr/bin/touch " + marker.string()));
    auto source = make_system_app_source();
    ASSERT_TRUE(source->launch({ "Toucher", path.string() }));
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(std::filesystem::exists(marker));

    // An entry removed (or its program uninstalled) since the list was read.
    auto const removed = m_temp.write("user/applications/roto.desktop", entry("Roto", {}, "/nonexistent/program"));
    EXPECT_FALSE(source->launch({ "Roto", removed.string() }));
    EXPECT_FALSE(source->launch({ "Gone", (m_temp.path() / "gone.desktop").string() }));
}

} // namespace
