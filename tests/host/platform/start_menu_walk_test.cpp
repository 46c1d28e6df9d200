/*
 * Builds a machine-wide and a per-user Start Menu tree and checks which shortcuts are collected,
 * in what order, and how the app matcher uses the list. The fixture writes both trees into a
 * temporary folder; the tests pass their bases to collect_start_menu_apps. The expected counts
 * rest on exactly the files written there, six usable ones for the machine and three for the user,
 * so adding a shortcut changes several tests.
 */
#include "platform/start_menu_walk.h"

#include "desktop/app_match.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace velmora;
using namespace velmora::testing;

class StartMenu : public ::testing::Test {
protected:
    StartMenu()
    {
        auto const machine = programs("machine");
        m_temp.write(machine / "Notepad.lnk");
        m_temp.write(machine / "App.LNK");
        m_temp.write(machine / "a.b.lnk");
        // None of the names ".lnk", "App.url" and "lnk" may give an entry: the first has nothing
        // before the extension, the others lack it.
        m_temp.write(machine / ".lnk");
        m_temp.write(machine / "App.url");
        m_temp.write(machine / "lnk");
        m_temp.write(machine / "Desinstalar Fotos.lnk");
        m_temp.write(machine / "Tools" / "Sub" / "Deep.lnk");
        m_temp.write(machine / "Tools" / "\xff\xfe.lnk"); // not UTF-8: skipped
        m_temp.write("outside" / std::filesystem::path("Outside.lnk"));
        // Folder links are followed, which is how Outside comes to be one of the machine's six
        // entries.
        std::filesystem::create_directory_symlink(m_temp.path() / "outside", m_temp.path() / machine / "Linked");
        // A link back up the tree must not walk forever.
        std::filesystem::create_directory_symlink(m_temp.path() / machine, m_temp.path() / machine / "Tools" / "Loop");

        auto const user = programs("user");
        m_temp.write(user / "Notepad.lnk");
        // Differs from the file above only in case, so the user's count of three needs a file
        // system that keeps the two apart.
        m_temp.write(user / "notepad.lnk");
        m_temp.write(user / "Own.lnk");
    }

    // Relative to the test's folder.
    static std::filesystem::path programs(std::string const& base) { return start_menu_programs_folder(base); }

    std::string base(char const* name) const { return (m_temp.path() / name).string(); }

    // Takes the half-open range from..to and sorts it, so the tests fix the order of the two roots
    // but not the order within one. Sorting is by byte, which puts "a.b" after "Outside".
    static std::vector<std::string> names(std::vector<AppEntry> const& entries, std::size_t from, std::size_t to)
    {
        std::vector<std::string> result;
        for (auto i = from; i < to; ++i)
            result.push_back(entries[i].name);
        std::sort(result.begin(), result.end());
        return result;
    }

    TempFolder m_temp;
};

TEST_F(StartMenu, FindsShortcutsOfBothRootsMachineWideFirst)
{
    auto const entries = collect_start_menu_apps(base("machine"), base("user"));
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(names(entries, 0, 6),
        (std::vector<std::string> { "App", "Deep", "Desinstalar Fotos", "Notepad", "Outside", "a.b" }));
    EXPECT_EQ(names(entries, 6, 9), (std::vector<std::string> { "Notepad", "Own", "notepad" }));

    auto const deep = std::find_if(entries.begin(), entries.end(), [](auto const& e) { return e.name == "Deep"; });
    EXPECT_EQ(deep->path, (m_temp.path() / programs("machine") / "Tools" / "Sub" / "Deep.lnk").string());
}

TEST_F(StartMenu, LeavesOutRootsWithoutAUsableVariable)
{
    EXPECT_EQ(collect_start_menu_apps(base("machine"), std::nullopt).size(), 6u);
    EXPECT_EQ(collect_start_menu_apps(std::nullopt, base("user")).size(), 3u);
    // A base that is not valid UTF-8 is treated like one that is not set.
    EXPECT_EQ(collect_start_menu_apps(std::string("\xff"), base("user")).size(), 3u);
    EXPECT_TRUE(collect_start_menu_apps(base("missing"), std::nullopt).empty());
}

TEST_F(StartMenu, MachineWideShortcutWinsTiesAndUninstallersAreNeverChosen)
{
    auto const entries = collect_start_menu_apps(base("machine"), base("user"));
    // Three entries match when case is ignored, and the user's "notepad" even matches exactly. The
    // machine's still wins, as it comes first in the list.
    auto const notepad = select_app(entries, "notepad", false, {});
    ASSERT_TRUE(notepad);
    EXPECT_EQ(notepad->path, (m_temp.path() / programs("machine") / "Notepad.lnk").string());
    EXPECT_FALSE(select_app(entries, "Desinstalar Fotos", false, {}));

    // The uninstaller cannot be selected but stays in the listing: nine entries less the two
    // folded copies leave seven.
    auto const listed = sort_apps_for_listing(entries);
    auto const count = std::count_if(listed.begin(), listed.end(), [](auto const& e) { return e.name == "Notepad"; });
    EXPECT_EQ(count, 1);
    EXPECT_EQ(listed.size(), 7u); // both of the user's copies fold into the machine-wide "Notepad"
}

} // namespace
