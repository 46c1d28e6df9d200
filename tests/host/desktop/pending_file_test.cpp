/*
 * Tests the path from a program's argument list to a file intent that is handed over once. A table
 * of argument lists runs against real files in a temporary folder, because the outcome depends on
 * what exists on disk. Two short tests then take ready-made intents and check their JSON text and
 * the slot that gives an intent up on its first take.
 */
#include "desktop/pending_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using velmora::FileIntent;
using velmora::parse_pending_file;

// A folder with one file, one sub-folder and a link to the file, removed afterwards.
class PendingFileArguments : public ::testing::Test {
protected:
    // The process id in the folder name keeps test processes running side by side apart. Within
    // one process the name repeats, which works because TearDown removes the folder before the
    // next test begins.
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("velmora-pending-" + std::to_string(::getpid()));
        // This also creates the root, so it must come before the streams: an ofstream into a
        // missing folder fails without throwing, and the files would be absent.
        fs::create_directories(m_root / "folder");
        std::ofstream(m_root / "a.txt") << "a";
        std::ofstream(m_root / "b.pdf") << "b";
        fs::create_symlink(m_root / "a.txt", m_root / "link");
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::string path(char const* name) const { return (m_root / name).string(); }

    fs::path m_root;
};

TEST_F(PendingFileArguments, TheLastPairsOfAnExistingFileMakeTheIntent)
{
    std::string a = path("a.txt"), b = path("b.pdf");
    struct Case {
        char const* what;
        std::vector<std::string> arguments;
        std::optional<FileIntent> expected;
    };
    // An intent holds the path as given, its last component as the name, and the action, which is
    // "ask" when none was given. With "--file", "--action", a, the path becomes "--action", which
    // names no file in the root. The NUL case passes the length 5 because a std::string built from
    // the bare literal would stop at the leading NUL and append nothing.
    Case const cases[] = {
        { "no arguments", { "/usr/bin/velmora" }, std::nullopt },
        { "file alone", { "velmora", "--file", a }, FileIntent { a, "a.txt", "ask" } },
        { "file and action", { "velmora", "--file", a, "--action", "summarize" },
            FileIntent { a, "a.txt", "summarize" } },
        { "pairs in either order", { "velmora", "--action", "explain", "--file", b },
            FileIntent { b, "b.pdf", "explain" } },
        { "a later file replaces an earlier one", { "velmora", "--file", a, "--file", b },
            FileIntent { b, "b.pdf", "ask" } },
        { "a later action replaces an earlier one", { "velmora", "--action", "attach", "--file", a, "--action", "x" },
            FileIntent { a, "a.txt", "x" } },
        { "an action the UI does not know passes unchanged", { "v", "--file", a, "--action", "bailar" },
            FileIntent { a, "a.txt", "bailar" } },
        { "--action last has no value", { "velmora", "--file", a, "--action" }, FileIntent { a, "a.txt", "ask" } },
        { "--file last has no value", { "velmora", "--file" }, std::nullopt },
        { "the value after a flag is taken even when it looks like a flag", { "velmora", "--file", "--action", a },
            std::nullopt },
        { "a link to a file is followed", { "velmora", "--file", path("link") },
            FileIntent { path("link"), "link", "ask" } },
        { "a folder", { "velmora", "--file", path("folder"), "--action", "attach" }, std::nullopt },
        { "a missing path", { "velmora", "--file", path("missing.txt"), "--action", "attach" }, std::nullopt },
        { "an empty argument", { "velmora", "--file", "" }, std::nullopt },
        { "spaces only, Unicode ones too", { "velmora", "--file", " \t\u00a0\u3000" }, std::nullopt },
        { "other letter case is not the flag", { "velmora", "--FILE", a }, std::nullopt },
        { "the joined form is not recognised", { "velmora", "--file=" + a }, std::nullopt },
        { "the program path is scanned like the rest", { "--file" }, std::nullopt },
        // The file test would stop at the NUL, so the pages would get a path other than the one found.
        { "a NUL inside the path", { "velmora", "--file", a + std::string("\0.exe", 5) }, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_pending_file(c.arguments, m_root.string()), c.expected);
    }
}

TEST_F(PendingFileArguments, ARelativePathIsLookedUpInTheBaseFolderAndStaysAsGiven)
{
    // A copy in the process's own folder would let a lookup there succeed and hide that the base
    // folder was ignored.
    ASSERT_FALSE(fs::exists("a.txt")) << "this process's own folder must not hold the file";
    auto intent = parse_pending_file({ "velmora", "--file", "./a.txt", "--action", "attach" }, m_root.string());
    EXPECT_EQ(intent, (FileIntent { "./a.txt", "a.txt", "attach" }));
    EXPECT_EQ(parse_pending_file({ "velmora", "--file", "folder" }, m_root.string()), std::nullopt);

    // Without a usable base folder a relative path names nothing; an absolute one needs none.
    for (std::string base : { "", "velmora-pending" }) {
        // The second base is itself relative and lacks the process id, so it is not the fixture's
        // folder.
        SCOPED_TRACE(base);
        EXPECT_EQ(parse_pending_file({ "velmora", "--file", "a.txt" }, base), std::nullopt);
        EXPECT_EQ(parse_pending_file({ "velmora", "--file", path("a.txt") }, base),
            (FileIntent { path("a.txt"), "a.txt", "ask" }));
    }
}

TEST(FileIntentJson, KeysInOrderCompactWithStandardEscapes)
{
    // In memory the text has single backslashes and bare quotes; the expected raw literal shows
    // each of them with one added backslash.
    FileIntent intent { "C:\\Docs\\x \"1\".pdf", "x \"1\".pdf", "attach" };
    EXPECT_EQ(velmora::serialize_file_intent(intent),
        R"({"path":"C:\\Docs\\x \"1\".pdf","name":"x \"1\".pdf","action":"attach"})");
}

TEST(PendingFileSlot, TheFirstTakeEmptiesIt)
{
    velmora::PendingFile slot(FileIntent { "/a", "a", "ask" });
    EXPECT_EQ(slot.take(), (FileIntent { "/a", "a", "ask" }));
    EXPECT_EQ(slot.take(), std::nullopt);
    // A slot built without an intent behaves like one already emptied.
    EXPECT_EQ(velmora::PendingFile().take(), std::nullopt);
}

} // namespace
