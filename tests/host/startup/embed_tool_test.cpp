// The generator runs as part of the build; these check the properties the build relies on.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, not as an error.
std::string read_text(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

int run_embed(fs::path const& folder, fs::path const& output)
{
    // The quotes keep a path with spaces in one argument; the tool's error output is dropped
    // because two runs are meant to fail.
    std::string command = std::string("'") + VELMORA_EMBED_TOOL + "' '" + folder.string() + "' '" + output.string()
        + "' fixture_asset_table 2>/dev/null";
    // This is the raw status of std::system, not the plain exit code, so callers compare it only
    // with 0.
    return std::system(command.c_str());
}

class EmbedTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folder.
        m_scratch = fs::temp_directory_path() / ("velmora-embed-test-" + std::to_string(::getpid()));
        fs::remove_all(m_scratch);
        fs::create_directories(m_scratch);
    }
    void TearDown() override { fs::remove_all(m_scratch); }
    fs::path m_scratch;
};

TEST_F(EmbedTool, SameFilesGiveByteIdenticalSourceWhereverTheFolderLies)
{
    fs::path copy = m_scratch / "elsewhere" / "dist";
    // The recursive copy creates the last folder of its target but not the parents above it.
    fs::create_directories(copy.parent_path());
    fs::copy(VELMORA_FIXTURE_DIST, copy, fs::copy_options::recursive);

    ASSERT_EQ(run_embed(VELMORA_FIXTURE_DIST, m_scratch / "a.cpp"), 0);
    ASSERT_EQ(run_embed(copy, m_scratch / "b.cpp"), 0);
    std::string a = read_text(m_scratch / "a.cpp");
    // Two missing outputs would both read as empty and compare equal, so one is checked for
    // content first.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, read_text(m_scratch / "b.cpp"));
    EXPECT_EQ(a.find(m_scratch.string()), std::string::npos);
}

TEST_F(EmbedTool, FailsOnAMissingFolderOrAnUnterminatedScript)
{
    EXPECT_NE(run_embed(m_scratch / "missing", m_scratch / "out.cpp"), 0);
    EXPECT_FALSE(fs::exists(m_scratch / "out.cpp"));

    fs::create_directories(m_scratch / "broken");
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // tool reads it.
    std::ofstream(m_scratch / "broken" / "index.html") << "<script>never closed";
    EXPECT_NE(run_embed(m_scratch / "broken", m_scratch / "out.cpp"), 0);
    EXPECT_FALSE(fs::exists(m_scratch / "out.cpp"));
}

} // namespace
