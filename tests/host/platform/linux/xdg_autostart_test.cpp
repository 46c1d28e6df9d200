#include "platform/linux/xdg_autostart.h"

#include "desktop/autostart_commands.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace velmora {
namespace {

std::string read_file(std::filesystem::path const& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(XdgAutostart, EnableGetDisable)
{
    testing::TempFolder folder;
    auto autostart = create_xdg_autostart(folder.path() / "autostart", "Velmora", "/opt/velmora/velmora");
    EXPECT_EQ(desktop_get_autostart(*autostart).value(), Json(false));
    EXPECT_EQ(desktop_set_autostart(*autostart, false).value(), Json(nullptr)) << "nothing enabled yet";

    ASSERT_EQ(desktop_set_autostart(*autostart, true).value(), Json(nullptr));
    auto entry = folder.path() / "autostart" / "Velmora.desktop";
    auto text = read_file(entry);
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
    EXPECT_NE(text.find("\nExec=\"/opt/velmora/velmora\"\n"), std::string::npos) << "no arguments: " << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_EQ(desktop_get_autostart(*autostart).value(), Json(true));
    ASSERT_TRUE(desktop_set_autostart(*autostart, true).ok()) << "enabling twice";

    ASSERT_EQ(desktop_set_autostart(*autostart, false).value(), Json(nullptr));
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_EQ(desktop_get_autostart(*autostart).value(), Json(false));
}

TEST(XdgAutostart, AnEntrySwitchedOffByTheDesktopReadsAsOff)
{
    for (char const* line : { "Hidden=true", "X-GNOME-Autostart-enabled=false" }) {
        testing::TempFolder folder;
        folder.write("Velmora.desktop", std::string("[Desktop Entry]\nExec=velmora\n") + line + "\n");
        auto autostart = create_xdg_autostart(folder.path(), "Velmora", "/opt/velmora/velmora");
        EXPECT_EQ(autostart->is_enabled().value(), false) << line;
    }
}

TEST(XdgAutostart, FailuresCarryTheSystemText)
{
    testing::TempFolder folder;
    // A file where the autostart folder should be.
    auto blocker = folder.write("autostart", "x");
    auto autostart = create_xdg_autostart(blocker, "Velmora", "/opt/velmora/velmora");
    auto enabled = desktop_set_autostart(*autostart, true);
    ASSERT_FALSE(enabled.ok());
    EXPECT_NE(enabled.error().text.find("(os error "), std::string::npos) << enabled.error().text;
}

TEST(DesktopEntryExec, QuotesAndEscapesThePath)
{
    struct Case {
        std::string path;
        std::optional<std::string> exec;
    };
    Case const cases[] = {
        { "/opt/velmora/velmora", R"("/opt/velmora/velmora")" },
        { "/home/ana/Mis programas/velmora", R"("/home/ana/Mis programas/velmora")" },
        { "/a/100%/v", R"("/a/100%%/v")" },
        // Escaped once for Exec, then every backslash doubled for the entry's string value.
        { R"(/a/"q"/$HOME/`x`\y)", R"("/a/\\"q\\"/\\$HOME/\\`x\\`\\\\y")" },
        { "/a/línea\nnueva", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(desktop_entry_exec(c.path), c.exec) << c.path;
}

} // namespace
} // namespace velmora
