// Bounded file reads, the media folder and the program's own path on the Windows file system.

#include "platform/file_read.h"
#include "platform/paths.h"
#include "platform/process_arguments.h"
#include "platform/program_path.h"
#include "platform/windows/win_text.h"
#include "support/windows_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

namespace velmora {
namespace {

void write_file(std::filesystem::path const& path, std::string const& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

bool ends_with(std::string const& text, std::string const& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(WindowsFileRead, ReadsWholeFilesUpToTheLimit)
{
    test::TemporaryFolder folder;
    struct Case {
        std::size_t size;
        std::uint64_t limit;
        bool too_large;
    };
    Case const cases[] = {
        { 0, 0, false },
        { 10, 100, false },
        { 100, 100, false },
        { 101, 100, true },
        { 5'000'000, 5'000'000, false },
    };
    for (auto const& c : cases) {
        auto const path = folder.path() / ("file-" + std::to_string(c.size));
        std::string bytes(c.size, '\0');
        for (std::size_t i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char>(i * 7);
        write_file(path, bytes);

        auto whole = read_file_bounded(win::to_utf8(path.native()), c.limit);
        ASSERT_TRUE(whole.ok()) << whole.error().text;
        EXPECT_EQ(whole.value().too_large, c.too_large) << c.size;
        EXPECT_EQ(whole.value().bytes, c.too_large ? "" : bytes) << c.size;

        std::uint64_t reported = 0;
        std::string pieces;
        auto piecewise = read_file_in_pieces(
            win::to_utf8(path.native()), c.limit, [&](std::uint64_t size) { reported = size; },
            [&](std::string_view piece) { pieces += piece; });
        ASSERT_TRUE(piecewise.ok()) << piecewise.error().text;
        EXPECT_EQ(piecewise.value(), c.too_large) << c.size;
        if (!c.too_large) {
            EXPECT_EQ(reported, c.size);
            EXPECT_EQ(pieces, bytes);
        }
    }
}

TEST(WindowsFileRead, RefusesWhatIsNoReadableFile)
{
    test::TemporaryFolder folder;
    write_file(folder.path() / L"\u00f1and\u00fa.txt", "texto");
    auto named = read_file_bounded(win::to_utf8((folder.path() / L"\u00f1and\u00fa.txt").native()), 100);
    ASSERT_TRUE(named.ok()) << named.error().text;
    EXPECT_EQ(named.value().bytes, "texto");

    struct Case {
        std::string path;
        std::string text_end;
    };
    Case const cases[] = {
        { win::to_utf8((folder.path() / "absent.txt").native()), " (os error 2)" },
        { win::to_utf8(folder.path().native()), " (os error 5)" }, // a folder
        { "NUL", "(es un dispositivo, una tubería o un socket)." },
    };
    for (auto const& c : cases) {
        auto read = read_file_bounded(c.path, 100);
        ASSERT_FALSE(read.ok()) << c.path;
        EXPECT_TRUE(ends_with(read.error().text, c.text_end)) << read.error().text;
        auto pieces = read_file_in_pieces(
            c.path, 100, [](std::uint64_t) {}, [](std::string_view) {});
        ASSERT_FALSE(pieces.ok()) << c.path;
        EXPECT_EQ(pieces.error().text, read.error().text);
    }
}

TEST(WindowsPaths, MediaFolderIsVelmoraInTheUsersTemporaryFolder)
{
    wchar_t temporary[MAX_PATH + 1];
    DWORD const length = GetTempPathW(MAX_PATH + 1, temporary);
    ASSERT_GT(length, 0u);
    auto const media = media_folder_path();
    EXPECT_EQ(media.filename(), L"Velmora");
    EXPECT_EQ(media.parent_path(), std::filesystem::path(std::wstring(temporary, length)).parent_path());
}

TEST(WindowsPaths, EnsurePrivateFolderCreatesMissingFoldersAndRefusesOthers)
{
    test::TemporaryFolder folder;
    auto const nested = folder.path() / "uno" / "dos" / "Velmora";
    ASSERT_TRUE(ensure_private_folder(nested).ok());
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(ensure_private_folder(nested).ok()); // an existing folder is fine

    auto const file = folder.path() / "archivo";
    write_file(file, "x");
    auto refused = ensure_private_folder(file);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().text.find("no es una carpeta privada"), std::string::npos) << refused.error().text;

    auto const below_file = file / "dentro";
    auto blocked = ensure_private_folder(below_file);
    ASSERT_FALSE(blocked.ok());
    EXPECT_NE(blocked.error().text.find("(os error "), std::string::npos) << blocked.error().text;
}

TEST(WindowsProgram, PathAndArgumentsAreThisProgramsOwn)
{
    auto path = current_program_path();
    ASSERT_TRUE(path.ok()) << path.error().text;
    EXPECT_TRUE(std::filesystem::equivalent(
        std::filesystem::u8path(path.value()), test::helper_path("velmora_windows_tests.exe")));

    auto const arguments = process_arguments();
    ASSERT_FALSE(arguments.empty());
    EXPECT_TRUE(ends_with(arguments.front(), "velmora_windows_tests.exe")) << arguments.front();
    EXPECT_FALSE(process_working_directory().empty());
}

} // namespace
} // namespace velmora
