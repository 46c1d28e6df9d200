/*
 * Checks that registering the context menu verbs writes a fixed set of files for the file
 * managers, that unregistering removes exactly those, and that the written entries really start
 * the program. Each test creates its own verbs object, drives it through the desktop commands and
 * then looks at the files on disk. The fixture sets the environment first, so that what is written
 * lands in a temporary folder. The table of expected entries is the shared reference for names,
 * modes and lines, and several tests walk it.
 */
#include "platform/linux/file_manager_verbs.h"

#include "desktop/context_menu.h"
#include "platform/process.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The space in the folder name makes quoting necessary, so the expected lines show each format's
// own style: double quotes in desktop entries, single quotes in scripts and Nemo actions.
std::string const program = "/opt/Velmora Desktop/velmora";
std::string const refused_path = "la ruta del programa no cabe en una entrada del gestor de archivos";

// The user's data folder and home inside a temporary folder, as the program finds them.
class FileManagerVerbsTest : public ::testing::Test {
protected:
    FileManagerVerbsTest()
    {
        // Neither folder is created here, so a test can take the existence of data() as proof that
        // something was written.
        m_env.set("XDG_DATA_HOME", (m_folder.path() / "data").c_str());
        m_env.set("HOME", (m_folder.path() / "home").c_str());
    }

    fs::path data() const { return m_folder.path() / "data"; }

    // Every file below `root`, relative to it.
    static std::set<std::string> tree(fs::path const& root)
    {
        std::set<std::string> found;
        std::error_code error;
        // The error_code overloads turn a missing root into an empty set instead of an exception.
        // Folders get a trailing slash, as in "kio/", so that callers can tell them from files.
        for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::end(it); it.increment(error))
            found.insert(fs::relative(it->path(), root).string() + (it->is_directory() ? "/" : ""));
        return found;
    }

    testing::TempFolder m_folder;
    // Declared after m_folder, so it is destroyed before the folder that its values point into.
    testing::ScopedEnv m_env;
};

// The mask drops the file type and keeps the permission bits: a regular file with st_mode 0100755
// gives 0755. A failed stat gives 0, which matches none of the expected modes.
mode_t mode_of(fs::path const& file)
{
    struct stat facts { };
    return ::stat(file.c_str(), &facts) == 0 ? facts.st_mode & 07777 : 0;
}

// Compares whole lines, leading spaces included, which is why the script lines in the table carry
// their four spaces. A line with something appended, such as another argument after the action,
// does not match.
bool holds_line(std::string const& text, std::string const& line)
{
    std::istringstream lines(text);
    for (std::string each; std::getline(lines, each);) {
        if (each == line)
            return true;
    }
    return false;
}

// What each file manager reads, and the lines that make it show the verb and start the program.
struct ExpectedEntry {
    // Relative to the data folder, with forward slashes, in the same form that tree() returns, so
    // the two can be compared as strings.
    char const* file;
    mode_t mode;
    // These lines must be present, in whatever order, and others may stand beside them. Lines
    // common to a format are listed only for its first file.
    std::vector<std::string> lines;
};

// Desktop entries, scripts and Nemo actions take one file for each of the three actions, while the
// KIO menu holds all three in one, which makes ten files. The list must be complete, because the
// registration test compares it with everything found on disk.
std::vector<ExpectedEntry> const expected_entries = {
    { "applications/velmora-attach.desktop", 0644,
        { "[Desktop Entry]", "Type=Application", "Name=Enviar a Velmora",
            "Exec=\"/opt/Velmora Desktop/velmora\" --file %f --action attach", "MimeType=application/octet-stream;",
            "NoDisplay=true" } },
    { "applications/velmora-summarize.desktop", 0644,
        { "Name=Resúmelo", "Exec=\"/opt/Velmora Desktop/velmora\" --file %f --action summarize" } },
    { "applications/velmora-explain.desktop", 0644,
        { "Name=Explícame esto", "Exec=\"/opt/Velmora Desktop/velmora\" --file %f --action explain" } },
    { "nautilus/scripts/Velmora/Enviar a Velmora", 0755,
        { "#!/bin/sh", "for file in \"$@\"; do",
            "    '/opt/Velmora Desktop/velmora' --file \"$file\" --action attach &", "done" } },
    { "nautilus/scripts/Velmora/Resúmelo", 0755,
        { "    '/opt/Velmora Desktop/velmora' --file \"$file\" --action summarize &" } },
    { "nautilus/scripts/Velmora/Explícame esto", 0755,
        { "    '/opt/Velmora Desktop/velmora' --file \"$file\" --action explain &" } },
    { "nemo/actions/velmora-attach.nemo_action", 0644,
        { "[Nemo Action]", "Name=Enviar a Velmora", "Exec='/opt/Velmora Desktop/velmora' --file %F --action attach",
            "Selection=s", "Extensions=nodirs;", "EscapeSpaces=true" } },
    { "nemo/actions/velmora-summarize.nemo_action", 0644,
        { "Name=Resúmelo", "Exec='/opt/Velmora Desktop/velmora' --file %F --action summarize" } },
    { "nemo/actions/velmora-explain.nemo_action", 0644,
        { "Name=Explícame esto", "Exec='/opt/Velmora Desktop/velmora' --file %F --action explain" } },
    { "kio/servicemenus/velmora.desktop", 0755,
        { "[Desktop Entry]", "Type=Service", "MimeType=all/allfiles;", "Actions=attach;summarize;explain;",
            "X-KDE-Submenu=Velmora", "[Desktop Action attach]", "Name=Enviar a Velmora",
            "Exec=\"/opt/Velmora Desktop/velmora\" --file %f --action attach", "[Desktop Action summarize]",
            "Name=Resúmelo", "Exec=\"/opt/Velmora Desktop/velmora\" --file %f --action summarize",
            "[Desktop Action explain]", "Name=Explícame esto",
            "Exec=\"/opt/Velmora Desktop/velmora\" --file %f --action explain" } },
};

TEST_F(FileManagerVerbsTest, RegisterWritesEachFileManagersEntriesInTheUsersDataFolder)
{
    auto verbs = create_file_manager_verbs();
    ASSERT_EQ(desktop_register_context_menu(*verbs, program).value(), Json(nullptr));
    // The checks below see the state after this second run, so registering over existing files has
    // to succeed, keep the modes and add no further files.
    ASSERT_EQ(desktop_register_context_menu(*verbs, program).value(), Json(nullptr)) << "twice";
    std::set<std::string> files;
    for (auto const& entry : expected_entries) {
        SCOPED_TRACE(entry.file);
        files.insert(entry.file);
        auto text = testing::read_file(data() / entry.file);
        for (auto const& line : entry.lines)
            EXPECT_TRUE(holds_line(text, line)) << line << "\nin:\n" << text;
        EXPECT_EQ(mode_of(data() / entry.file), entry.mode);
    }
    // Folders are left out because the table lists only files. Comparing the sets for equality
    // catches an extra file as well as a missing one.
    std::set<std::string> written;
    for (auto const& file : tree(data()))
        if (!file.ends_with("/"))
            written.insert(file);
    EXPECT_EQ(written, files);
}

TEST_F(FileManagerVerbsTest, WithoutAnAbsoluteDataFolderTheEntriesGoBelowTheHomeFolder)
{
    // Unset, empty and relative values must all lead to the same fallback, .local/share below the
    // home folder.
    for (char const* data_home : { static_cast<char const*>(nullptr), "", "relative/data" }) {
        SCOPED_TRACE(data_home ? data_home : "(unset)");
        // Overrides the fixture's value for one round only, since it is destroyed at the end of
        // the loop body.
        testing::ScopedEnv env;
        env.set("XDG_DATA_HOME", data_home);
        auto verbs = create_file_manager_verbs();
        ASSERT_EQ(desktop_register_context_menu(*verbs, program).value(), Json(nullptr));
        auto home_data = m_folder.path() / "home" / ".local" / "share";
        EXPECT_TRUE(fs::exists(home_data / "applications" / "velmora-attach.desktop"));
        EXPECT_TRUE(fs::exists(home_data / "kio" / "servicemenus" / "velmora.desktop"));
        EXPECT_FALSE(fs::exists(data()));
        // Removes the entries so that the next round cannot pass on files left by this one.
        ASSERT_EQ(desktop_unregister_context_menu(*verbs).value(), Json(nullptr));
    }
}

TEST_F(FileManagerVerbsTest, IsRegisteredWhileAnyEntryIsLeftAndUnregisterRemovesExactlyThem)
{
    auto verbs = create_file_manager_verbs();
    // With no data folder at all, the answer is a plain false and not an error.
    EXPECT_EQ(desktop_is_context_menu_registered(*verbs).value(), Json(false));
    // The user's own entries beside ours, one in our scripts' submenu too.
    std::set<std::string> const theirs = { "applications/gimp.desktop", "applications/mimeinfo.cache",
        "nautilus/scripts/Abrir terminal", "nautilus/scripts/Velmora/Mi script", "nemo/actions/sample.nemo_action",
        "kio/servicemenus/compress.desktop" };
    for (auto const& file : theirs)
        m_folder.write(fs::path("data") / file, "x");
    ASSERT_EQ(desktop_register_context_menu(*verbs, program).value(), Json(nullptr));
    EXPECT_EQ(desktop_is_context_menu_registered(*verbs).value(), Json(true));

    // Each entry alone, the others removed by hand, still reads as registered.
    for (auto const& left : expected_entries) {
        SCOPED_TRACE(left.file);
        // Brings back the nine files that the previous round removed, so each round starts from
        // the full set.
        ASSERT_EQ(desktop_register_context_menu(*verbs, program).value(), Json(nullptr));
        for (auto const& entry : expected_entries) {
            // Comparing addresses works because both loops take references into the same vector.
            if (&entry != &left)
                fs::remove(data() / entry.file);
        }
        EXPECT_EQ(desktop_is_context_menu_registered(*verbs).value(), Json(true));
    }

    // The last round left a single entry, so the full set is written once more before
    // unregistering is tested.
    ASSERT_EQ(desktop_register_context_menu(*verbs, program).value(), Json(nullptr));
    ASSERT_EQ(desktop_unregister_context_menu(*verbs).value(), Json(nullptr));
    EXPECT_EQ(desktop_is_context_menu_registered(*verbs).value(), Json(false));
    std::set<std::string> left;
    for (auto const& file : tree(data()))
        if (!file.ends_with("/"))
            left.insert(file);
    // The user's "Mi script" sits in the Velmora submenu, so unregistering must delete its own
    // files there one by one and not the folder with all it holds.
    EXPECT_EQ(left, theirs);

    // Once nothing of ours is left, unregistering is a failure with the system's text, not a
    // silent success.
    auto again = desktop_unregister_context_menu(*verbs);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().text, "No such file or directory (os error 2)");
}

TEST_F(FileManagerVerbsTest, UnregisterTakesTheScriptsSubmenuAlongWhenNothingElseIsInIt)
{
    auto verbs = create_file_manager_verbs();
    ASSERT_EQ(desktop_register_context_menu(*verbs, program).value(), Json(nullptr));
    ASSERT_EQ(desktop_unregister_context_menu(*verbs).value(), Json(nullptr));
    // Only nautilus/scripts/Velmora disappears. The folders that other programs may use as well
    // stay, even when they are empty.
    EXPECT_EQ(tree(data()),
        (std::set<std::string> { "applications/", "kio/", "kio/servicemenus/", "nautilus/", "nautilus/scripts/",
            "nemo/", "nemo/actions/" }));
}

TEST_F(FileManagerVerbsTest, APathNoEntryCanHoldOrNoPathAtAllWritesNothing)
{
    struct Case {
        // A Result, because registering also accepts a failed lookup of the program's path and
        // must hand its error text on unchanged.
        Result<std::string> path;
        std::string error;
    };
    // A percent sign starts a field code in an Exec line and a line break would end the line, so
    // such paths are refused whether the percent sign stands alone or forms a real code such as
    // %f.
    Case const cases[] = {
        { std::string("/opt/100%/velmora"), refused_path },
        { std::string("/opt/%f/velmora"), refused_path },
        { std::string("/opt/line\nbreak/velmora"), refused_path },
        { make_error("No such file or directory (os error 2)"), "No such file or directory (os error 2)" },
    };
    auto verbs = create_file_manager_verbs();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.error);
        auto result = desktop_register_context_menu(*verbs, c.path);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text, c.error);
        // Not even the folder may appear, so the path has to be checked before the first write.
        EXPECT_FALSE(fs::exists(data()));
        EXPECT_EQ(desktop_is_context_menu_registered(*verbs).value(), Json(false));
    }
}

TEST_F(FileManagerVerbsTest, AFailedWriteEndsTheRunAndKeepsWhatWasWritten)
{
    // A folder where the Nemo actions' folder would go: the desktop entries and scripts are written
    // first, then the first action fails.
    m_folder.write("data/nemo", "not a folder");
    auto verbs = create_file_manager_verbs();
    auto result = desktop_register_context_menu(*verbs, program);
    ASSERT_FALSE(result.ok());
    // Error 20 is ENOTDIR on Linux: a part of the path is a file where a folder is needed.
    EXPECT_TRUE(result.error().text.ends_with("(os error 20)")) << result.error().text;
    EXPECT_TRUE(fs::exists(data() / "nautilus/scripts/Velmora/Explícame esto"));
    EXPECT_FALSE(fs::exists(data() / "kio/servicemenus/velmora.desktop"));
    // Nothing is rolled back, and one remaining entry is enough to count as registered, so the
    // answer is true although the command failed.
    EXPECT_EQ(desktop_is_context_menu_registered(*verbs).value(), Json(true));
}

// A program that writes the arguments it was started with, one a line, to a file beside itself.
fs::path write_recording_program(fs::path const& folder)
{
    fs::create_directories(folder);
    auto path = folder / "velmora";
    // Appending keeps the lines of several starts together. The temporary stream closes at the end
    // of the statement, so the script is complete on disk before anything runs it.
    std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/arguments\"\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// The program may still be running when its launcher has returned, so this polls until enough line
// ends have arrived. After ten seconds it returns whatever is there, and the caller's comparison
// then shows what was missing.
std::string wait_for_lines(fs::path const& file, std::size_t count)
{
    auto deadline = std::chrono::steady_clock::now() + 10s;
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
        text = testing::read_file(file);
        if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= count)
            break;
        std::this_thread::sleep_for(20ms);
    }
    return text;
}

// Every character the quoting must carry through, in a folder of the program's path and in the file.
TEST_F(FileManagerVerbsTest, TheEntriesStartTheProgramWithTheFileAsOneArgumentWhateverThePathsHold)
{
    // A shell would expand the dollar sign and the backticks, a single quote would end the quoting
    // used in the scripts, and the backslash is itself an escape character in desktop entries.
    auto folder = m_folder.path() / "Mis programas 'raros' \"$HOME\" `id` \\ ñ";
    auto recorder = write_recording_program(folder);
    auto file = m_folder.write("archivos/a 'b' \"$c\" `d` \\ ñ;.txt", "x");
    auto verbs = create_file_manager_verbs();
    ASSERT_EQ(desktop_register_context_menu(*verbs, recorder.string()).value(), Json(nullptr));

    struct Launch {
        std::string via;
        std::vector<std::string> command;
        std::string action;
    };
    // GIO's own launcher starts an entry as the file managers built on GIO do; GNOME Files runs its
    // script with the selected files as arguments, here two.
    Launch const launches[] = {
        { "desktop entry",
            { "gio", "launch", (data() / "applications/velmora-summarize.desktop").string(), file.string() },
            "summarize" },
        { "script", { (data() / "nautilus/scripts/Velmora/Explícame esto").string(), file.string(), file.string() },
            "explain" },
    };
    for (auto const& launch : launches) {
        SCOPED_TRACE(launch.via);
        // The recorder appends, so lines from the previous launch would otherwise be counted
        // again.
        fs::remove(folder / "arguments");
        auto ran = run_process({ launch.command[0], { launch.command.begin() + 1, launch.command.end() }, 10s });
        ASSERT_TRUE(ran.ok()) << ran.error().text;
        EXPECT_EQ(ran.value().exit_code, 0u) << ran.value().standard_error;
        std::string once = "--file\n" + file.string() + "\n--action\n" + launch.action + "\n";
        // The script starts the program once for each selected file. Both files are the same one,
        // so it does not matter which of the two background starts writes first.
        std::size_t starts = launch.via == "script" ? 2 : 1;
        std::string expected;
        for (std::size_t i = 0; i < starts; ++i)
            expected += once;
        // Each start records four lines: the two option names and their two values. The script
        // case therefore waits for eight.
        EXPECT_EQ(wait_for_lines(folder / "arguments", 4 * starts), expected);
    }
}

} // namespace
} // namespace velmora
