/*
 * Checks the autostart entry from being written to being launched: switching it on and off,
 * entries that the desktop has disabled, failures, and the quoting of the program's path. Most
 * tests go through the desktop commands on an object bound to a temporary folder and compare the
 * answers with the Velmora.desktop file there. The launch test goes furthest and has GIO start a
 * small script that records each start.
 */
#include "platform/linux/xdg_autostart.h"

#include "desktop/autostart_commands.h"
#include "platform/process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// A missing file reads as an empty string, which lets wait_for_start poll before the program has
// written anything.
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
    // Switching off what was never on is a success, so callers need not ask for the state first.
    EXPECT_EQ(desktop_set_autostart(*autostart, false).value(), Json(nullptr)) << "nothing enabled yet";

    ASSERT_EQ(desktop_set_autostart(*autostart, true).value(), Json(nullptr));
    auto entry = folder.path() / "autostart" / "Velmora.desktop";
    auto text = read_file(entry);
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
    // The line breaks on both sides pin the whole line, so an argument after the closing quote
    // would fail the check.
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
    // Either line alone switches the entry off, so the file's existence is not enough and its
    // content has to be read.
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
    // The entry would have to be created below a regular file, which the system refuses.
    auto enabled = desktop_set_autostart(*autostart, true);
    ASSERT_FALSE(enabled.ok());
    EXPECT_NE(enabled.error().text.find("(os error "), std::string::npos) << enabled.error().text;
}

// A program that notes each start, with its count of arguments, in a file beside itself.
std::filesystem::path write_recording_program(std::filesystem::path const& folder)
{
    std::filesystem::create_directories(folder);
    auto path = folder / "velmora";
    // Writes the number of arguments, not their text, because the entry is meant to pass none.
    std::ofstream(path) << "#!/bin/sh\nprintf 'started %s\\n' \"$#\" >> \"$(dirname \"$0\")/starts\"\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

std::string wait_for_start(std::filesystem::path const& file)
{
    auto deadline = std::chrono::steady_clock::now() + 10s;
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
        text = read_file(file);
        // Waiting for the line end avoids returning a line that is only partly written. When the
        // time runs out, the text so far is returned and the caller's comparison fails.
        if (text.ends_with('\n'))
            break;
        std::this_thread::sleep_for(20ms);
    }
    return text;
}

// The desktop starts the entry as GIO's launcher does: whatever its folder holds, the program
// either starts from the entry with no arguments, or enabling fails with its text and reads as off.
TEST(XdgAutostart, TheEntryStartsTheProgramOrEnablingFailsWithItsText)
{
    struct Case {
        std::string folder;
        // False means that enabling has to be refused for this folder name.
        bool written;
    };
    Case const cases[] = {
        { "Mis programas 'raros' \"$HOME\" `id` \\ ñ", true },
        { "al 100%", false },
        { "copia %f", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.folder);
        testing::TempFolder folder;
        auto program = write_recording_program(folder.path() / c.folder);
        auto autostart = create_xdg_autostart(folder.path() / "autostart", "Velmora", program.string());
        auto entry = folder.path() / "autostart" / "Velmora.desktop";
        auto enabled = desktop_set_autostart(*autostart, true);
        if (!c.written) {
            ASSERT_FALSE(enabled.ok()) << read_file(entry);
            EXPECT_EQ(enabled.error().text, "la ruta del programa no cabe en una entrada de inicio automático");
            // A refused path must leave no entry behind, because the desktop would try to start a
            // broken one at login.
            EXPECT_FALSE(std::filesystem::exists(entry));
            EXPECT_EQ(desktop_get_autostart(*autostart).value(), Json(false));
            continue;
        }
        ASSERT_TRUE(enabled.ok()) << enabled.error().text;
        EXPECT_EQ(desktop_get_autostart(*autostart).value(), Json(true));
        auto ran = run_process({ "gio", { "launch", entry.string() }, 10s });
        ASSERT_TRUE(ran.ok()) << ran.error().text;
        EXPECT_EQ(ran.value().exit_code, 0u) << ran.value().standard_error;
        // One start with no arguments. A path split at its spaces or a stray field code would
        // change the count or keep the script from starting.
        EXPECT_EQ(wait_for_start(program.parent_path() / "starts"), "started 0\n");
    }
}

TEST(DesktopEntryExec, QuotesAndEscapesThePath)
{
    struct Case {
        std::string path;
        // Empty when the path cannot be written in an entry, as with a percent sign or a line
        // break.
        std::optional<std::string> exec;
    };
    Case const cases[] = {
        { "/opt/velmora/velmora", R"("/opt/velmora/velmora")" },
        { "/home/ana/Mis programas/velmora", R"("/home/ana/Mis programas/velmora")" },
        { "/a/100%/v", std::nullopt },
        // Escaped once for Exec, then every backslash doubled for the entry's string value.
        { R"(/a/"q"/$HOME/`x`\y)", R"("/a/\\"q\\"/\\$HOME/\\`x\\`\\\\y")" },
        { "/a/línea\nnueva", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(desktop_entry_exec(c.path), c.exec) << c.path;
}

} // namespace
} // namespace velmora
