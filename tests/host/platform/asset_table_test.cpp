/*
 * Checks the embedded asset table against the folder it was built from, reading the same files
 * from disk and comparing paths, order and bytes. It also covers exact lookup, independent buffers
 * for each get, the script hashes per page, and the decompressor's refusal of damaged input.
 * VELMORA_FIXTURE_DIST must name the folder behind fixture_asset_table, since the expected values
 * come from there.
 */
#include "platform/asset_table.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace velmora {
AssetTable fixture_asset_table();
}

namespace {

namespace fs = std::filesystem;
using velmora::AssetTable;

// Binary mode prevents newline translation, which would break the byte comparison on Windows. For
// an empty file the stream insertion sets a fail flag, but the text stays empty, so the result is
// the correct empty vector.
std::vector<std::uint8_t> read_bytes(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    auto text = content.str();
    return { text.begin(), text.end() };
}

// Table paths are UTF-8; a narrow path would be read in the system's code page on Windows.
fs::path from_utf8(std::string const& text) { return fs::path(std::u8string(text.begin(), text.end())); }

// Builds the expected table paths: relative to the root, with forward slashes on any platform and
// a leading slash. The set sorts them by byte value, which is also the order the iteration test
// expects from the table.
std::set<std::string> fixture_paths()
{
    std::set<std::string> paths;
    fs::path root = VELMORA_FIXTURE_DIST;
    for (auto const& item : fs::recursive_directory_iterator(root)) {
        if (item.is_regular_file()) {
            auto const relative = fs::relative(item.path(), root).generic_u8string();
            paths.insert("/" + std::string(relative.begin(), relative.end()));
        }
    }
    return paths;
}

TEST(AssetTable, EveryFixtureFileRoundTripsByteForByte)
{
    AssetTable table = velmora::fixture_asset_table();
    auto paths = fixture_paths();
    // Without this check an empty or wrong folder would let the loop below pass without comparing
    // anything.
    ASSERT_FALSE(paths.empty());
    for (auto const& path : paths) {
        SCOPED_TRACE(path);
        auto bytes = table.get(path);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, read_bytes(fs::path(VELMORA_FIXTURE_DIST) / from_utf8(path.substr(1))));
    }
}

TEST(AssetTable, IteratesExactlyTheFilesOfTheFolderInPathOrder)
{
    AssetTable table = velmora::fixture_asset_table();
    std::vector<std::string> listed;
    for (auto const& entry : table.entries())
        listed.emplace_back(entry.path);
    auto expected = fixture_paths();
    EXPECT_EQ(listed, std::vector<std::string>(expected.begin(), expected.end()));
}

TEST(AssetTable, EachGetDecompressesIntoAFreshBuffer)
{
    AssetTable table = velmora::fixture_asset_table();
    auto first = table.get("/assets/bytes.bin");
    auto second = table.get("/assets/bytes.bin");
    ASSERT_TRUE(first && second);
    // Both buffers are alive here, so different addresses mean separate storage. Flipping a byte
    // of the first must then change neither the second nor a later get.
    EXPECT_NE(first->data(), second->data());
    (*first)[0] ^= 0xff;
    EXPECT_EQ(table.get("/assets/bytes.bin"), second);
}

TEST(AssetTable, LookupIsExactByteWise)
{
    AssetTable table = velmora::fixture_asset_table();
    struct Case {
        char const* path;
        bool found;
    };
    // No normalisation happens at this level: letter case, a trailing slash, a missing leading
    // slash and accents all count. Mapping "/" to the entry page is left to serve_asset.
    Case const cases[] = {
        { "/index.html", true },
        { "/assets/ñandú.txt", true },
        { "/empty.txt", true },
        { "/vite.svg", false },
        { "/INDEX.html", false },
        { "/Index.html", false },
        { "/index.html/", false },
        { "/assets/", false },
        { "/assets", false },
        { "index.html", false },
        { "", false },
        { "/", false },
        { "/assets/nandu.txt", false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(table.get(c.path).has_value(), c.found);
    }
    // An empty file is present with zero bytes, which has to stay distinct from the empty optional
    // of a miss.
    auto empty = table.get("/empty.txt");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(AssetTable, EntryPageInlineScriptsBecomeTheGlobalHashes)
{
    AssetTable table = velmora::fixture_asset_table();
    // Only the classic inline script runs: the module has a src and the JSON block is data.
    std::vector<std::string> const global { "'sha256-H587CfZFXMg+oF0X1IOjk3RE1skhIkUv1SyqI+4fF8E='" };
    EXPECT_EQ(table.page_hashes("/index.html"), global);
    EXPECT_EQ(table.page_hashes("/assets/app.js"), global);
    EXPECT_EQ(table.page_hashes("/not-there.html"), global);

    // A page with an inline script of its own gets the global hashes first and its own after them.
    auto sub = global;
    sub.push_back("'sha256-5O96P7H9KwKQjQ/MUUUN7DmlqoEpas5GpPuPDv4kYQY='");
    EXPECT_EQ(table.page_hashes("/sub/page.html"), sub);
    // Each hash has 53 characters: the opening quote, 7 for sha256-, 44 for the Base64 of 32
    // bytes, and the closing quote.
    for (auto const& hash : sub)
        EXPECT_EQ(hash.size(), 53u);
}

TEST(BrotliDecompress, RefusesDamagedStreamsAndWrongSizes)
{
    AssetTable table = velmora::fixture_asset_table();
    auto const* entry = table.find("/assets/bytes.bin");
    ASSERT_NE(entry, nullptr);
    // The intact stream with its exact size is the control for the refusals below. A size one too
    // small or one too large fails, as do half a stream and 64 bytes that are no Brotli data.
    EXPECT_TRUE(velmora::brotli_decompress(entry->data, entry->decompressed_size));
    EXPECT_FALSE(velmora::brotli_decompress(entry->data, entry->decompressed_size - 1));
    EXPECT_FALSE(velmora::brotli_decompress(entry->data, entry->decompressed_size + 1));
    EXPECT_FALSE(velmora::brotli_decompress(entry->data.first(entry->data.size() / 2), entry->decompressed_size));
    std::vector<std::uint8_t> garbage(64, 0xA5);
    EXPECT_FALSE(velmora::brotli_decompress(garbage, 64));
}

} // namespace
