#include "platform/system_open.h"

#include "support/temp_folder.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace velmora;
using namespace velmora::testing;

// The system's handlers are chosen by XDG files read once per process, so each case runs in a
// process of its own, pointed at a fake player and a fake browser that record their arguments.
class SystemOpen : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    void point_handlers_at_recorder()
    {
        auto const recorder
            = m_temp.write("record.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + recorded().string() + "\"\n");
        ::chmod(recorder.c_str(), 0700);
        auto const desktop = [&](char const* placeholder, char const* types) {
            return "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.string() + " " + placeholder
                + "\nMimeType=" + types + "\n";
        };
        m_temp.write("data/applications/player.desktop", desktop("%f", "video/mp4;"));
        m_temp.write("data/applications/browser.desktop", desktop("%u", "x-scheme-handler/https;"));
        m_temp.write("config/mimeapps.list",
            "[Default Applications]\nvideo/mp4=player.desktop\nx-scheme-handler/https=browser.desktop\n");
        ::setenv("XDG_DATA_HOME", (m_temp.path() / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_temp.path() / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (m_temp.path() / "none").c_str(), 1);
        ::setenv("GIO_USE_VFS", "local", 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
    }

    // Ends the child process that runs one case; its fixture is never destroyed, so clean up here.
    [[noreturn]] void finish(bool passed)
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_temp.path(), ignored);
        std::exit(passed ? 0 : 1);
    }

    std::filesystem::path recorded() const { return m_temp.path() / "recorded"; }

    // The recorder runs apart from us; give it a moment.
    std::string wait_for_record() const
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            auto text = read_file(recorded());
            if (!text.empty())
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }

    TempFolder m_temp;
};

TEST_F(SystemOpen, HandsAFileToTheHandlerOfItsExtensionAsOneArgument)
{
    EXPECT_EXIT(
        {
            point_handlers_at_recorder();
            // Not a video inside: the name decides, and no shell ever sees it.
            auto const clip = m_temp.write("clip; $(rm -rf x) 'a'.mp4", "not really a video");
            auto opened = open_with_system(clip.string());
            finish(opened && wait_for_record() == clip.string() + "\n");
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SystemOpen, HandsAWebLinkToTheDefaultBrowserAsOneArgument)
{
    EXPECT_EXIT(
        {
            point_handlers_at_recorder();
            std::string const link = "https://example.org/a b?x=1&y=$(id)";
            auto opened = open_with_system(link);
            finish(opened && wait_for_record() == link + "\n");
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SystemOpen, ReportsAFailedHandOver)
{
    EXPECT_EXIT(
        {
            point_handlers_at_recorder();
            auto scheme = open_with_system("velmora-no-handler://x");
            auto file = open_with_system(m_temp.write("song.velmora-unknown", "x").string());
            bool const reported = !scheme && scheme.error().text.find("(os error ") != std::string::npos && !file
                && file.error().text.starts_with("ningún programa del sistema abre archivos de tipo ");
            finish(reported && read_file(recorded()).empty());
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
