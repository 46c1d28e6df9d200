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
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("velmora-pending-" + std::to_string(::getpid()));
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
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_pending_file(c.arguments), c.expected);
    }
}

TEST_F(PendingFileArguments, ARelativePathResolvesAgainstTheWorkingDirectoryAndStaysAsGiven)
{
    auto previous = fs::current_path();
    fs::current_path(m_root);
    auto intent = parse_pending_file({ "velmora", "--file", "./a.txt" });
    fs::current_path(previous);
    ASSERT_TRUE(intent);
    EXPECT_EQ(intent->path, "./a.txt");
    EXPECT_EQ(intent->name, "a.txt");
}

TEST(FileIntentJson, KeysInOrderCompactWithStandardEscapes)
{
    FileIntent intent { "C:\\Docs\\x \"1\".pdf", "x \"1\".pdf", "attach" };
    EXPECT_EQ(velmora::serialize_file_intent(intent),
        R"({"path":"C:\\Docs\\x \"1\".pdf","name":"x \"1\".pdf","action":"attach"})");
}

TEST(PendingFileSlot, TheFirstTakeEmptiesIt)
{
    velmora::PendingFile slot(FileIntent { "/a", "a", "ask" });
    EXPECT_EQ(slot.take(), (FileIntent { "/a", "a", "ask" }));
    EXPECT_EQ(slot.take(), std::nullopt);
    EXPECT_EQ(velmora::PendingFile().take(), std::nullopt);
}

} // namespace
