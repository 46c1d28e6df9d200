/*
 * Checks the Windows side of the client set-up: the verdict on the service's registry key, the
 * text of the set-up script and of the elevation command, and the machine-wide copy of the client.
 * The functions for the first two take plain values and return a result, so their tests need
 * neither a registry nor a service. `utf16le` and `text_value` build the raw bytes of registry
 * strings for them. The copy tests work on real files in a temporary folder, using `write` to
 * prepare them and `read` to see what was copied.
 */
#include "mesh/netbird_windows.h"

#include "../support/fake_netbird.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace velmora;
namespace fs = std::filesystem;

// Puts the low byte of each unit first, the order Windows uses for registry strings: `Ñ`, U+00D1,
// becomes D1 00.
std::vector<std::uint8_t> utf16le(std::u16string const& text)
{
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// Adds the terminating null that registry strings normally carry, so the code under test has to
// cope with two zero bytes at the end.
RegistryValue text_value(std::u16string const& text, RegistryType type = RegistryType::expand_string)
{
    return { type, utf16le(text + u'\0') };
}

// A bare name or a key that cannot be opened gives true without further checks. Otherwise the
// image path must be text that contains the client's path, in whatever letter case and with quotes
// or arguments around it, and the start value must not be the number 4.
TEST(WindowsServiceRunsClient, DecidesFromTheServiceKey)
{
    std::string const client = "C:\\ProgramData\\Velmora\\netbird\\netbird.exe";
    auto const image = text_value(u"\"C:\\PROGRAMDATA\\Velmora\\NetBird\\NETBIRD.EXE\" service run");
    // The bytes stand lowest first, so these two are 2 and 4, and 4 is the Windows start type of a
    // disabled service. Read as big-endian, 4, 0, 0, 0 is 0x04000000 and so does not count as
    // disabled.
    RegistryValue const enabled { RegistryType::dword, { 2, 0, 0, 0 } };
    RegistryValue const disabled { RegistryType::dword, { 4, 0, 0, 0 } };

    struct Case {
        char const* name;
        std::string client;
        NetbirdServiceKey key;
        bool in_order;
    };
    for (auto const& c : {
             // This key would give false if it were read, with its missing image path and disabled
             // start, so a true result shows that the bare name alone decides.
             Case { "bare name, key never read", "netbird", { true, std::nullopt, disabled }, true },
             Case { "key cannot be opened", client, { false, std::nullopt, std::nullopt }, true },
             Case { "path in other letter case, enabled", client, { true, image, enabled }, true },
             Case { "no start value", client, { true, image, std::nullopt }, true },
             Case { "disabled", client, { true, image, disabled }, false },
             Case { "disabled, big-endian", client,
                 { true, image, RegistryValue { RegistryType::dword_big_endian, { 0, 0, 0, 4 } } }, false },
             Case { "big-endian 4 read the other way is not 4", client,
                 { true, image, RegistryValue { RegistryType::dword_big_endian, { 4, 0, 0, 0 } } }, true },
             Case { "start of 8 bytes is no number", client,
                 { true, image, RegistryValue { RegistryType::dword, { 4, 0, 0, 0, 0, 0, 0, 0 } } }, true },
             Case {
                 "start as text is no number", client, { true, image, text_value(u"4", RegistryType::string) }, true },
             Case { "image path of another client", client,
                 { true, text_value(u"C:\\Program Files\\Netbird\\netbird.exe service run"), enabled }, false },
             Case { "image path missing", client, { true, std::nullopt, enabled }, false },
             Case { "image path not text", client,
                 { true,
                     RegistryValue { RegistryType::other, utf16le(u"C:\\ProgramData\\Velmora\\netbird\\netbird.exe") },
                     enabled },
                 false },
             Case { "image path as a list", client,
                 { true,
                     text_value(
                         u"C:\\ProgramData\\Velmora\\netbird\\netbird.exe service run", RegistryType::multi_string),
                     enabled },
                 true },
             Case { "non-ASCII user folder in other case", "C:\\Users\\Ñandú\\netbird.exe",
                 { true, text_value(u"c:\\users\\ñANDÚ\\netbird.exe"), enabled }, true },
         }) {
        EXPECT_EQ(windows_service_runs_client(c.client, c.key), c.in_order) << c.name;
    }
}

// Lines end in CR LF, and the client's path is quoted so that the space in `Program Files` does
// not split it. The steps depend on their order: the service is stopped and given three seconds
// before it is uninstalled, and it has to be installed again before it can start.
TEST(WindowsSetUp, ScriptAndElevationCommand)
{
    EXPECT_EQ(windows_setup_script("C:\\Program Files\\Velmora\\netbird.exe"),
        "@echo off\r\n"
        "sc stop netbird\r\n"
        "timeout /t 3 /nobreak > nul\r\n"
        "\"C:\\Program Files\\Velmora\\netbird.exe\" service uninstall\r\n"
        "\"C:\\Program Files\\Velmora\\netbird.exe\" service install\r\n"
        "\"C:\\Program Files\\Velmora\\netbird.exe\" service start\r\n");
    // Skips the first three lines, which do not depend on the client: 11 + 17 + 29 = 57
    // characters, line ends included.
    EXPECT_EQ(windows_setup_script("netbird").substr(57),
        "\"netbird\" service uninstall\r\n\"netbird\" service install\r\n\"netbird\" service start\r\n");

    struct Case {
        std::string path;
        // In a single-quoted PowerShell string a doubled quote stands for one literal quote.
        // `O'Brien` becomes `O''Brien`, and two quotes already in the path become four. Left
        // single, a quote would end the string and the rest of the path would be read as
        // PowerShell code.
        std::string file_path; // as it must stand between the quotes
    };
    for (auto const& c : {
             Case { "C:\\Users\\ana\\AppData\\Local\\Temp\\velmora_netbird_setup.bat",
                 "C:\\Users\\ana\\AppData\\Local\\Temp\\velmora_netbird_setup.bat" },
             Case { "C:\\Users\\O'Brien\\Temp\\s.bat", "C:\\Users\\O''Brien\\Temp\\s.bat" },
             Case { "C:\\Users\\it''s\\s.bat", "C:\\Users\\it''''s\\s.bat" },
             // PowerShell ends a single-quoted string at a typographic quote as well.
             Case { "C:\\Users\\O\u2019Brien\\s.bat", "C:\\Users\\O\u2019\u2019Brien\\s.bat" },
             Case { "C:\\Users\\x'; Remove-Item C:\\ -Recurse; '\\s.bat",
                 "C:\\Users\\x''; Remove-Item C:\\ -Recurse; ''\\s.bat" },
         }) {
        // The whole `Start-Process` command is one argument. `-Verb RunAs` asks for administrator
        // rights, and `-Wait` keeps PowerShell running until the script has ended.
        EXPECT_EQ(windows_elevation_arguments(c.path),
            (std::vector<std::string> { "-NoProfile", "-Command",
                "Start-Process -FilePath '" + c.file_path + "' -Verb RunAs -Wait -WindowStyle Hidden" }));
    }
}

// The same two subfolders are expected under either base.
TEST(WindowsCopyFolder, FallsBackToTheDefaultProgramData)
{
    EXPECT_EQ(windows_copy_folder("D:\\Data"), "D:\\Data\\Velmora\\netbird");
    EXPECT_EQ(windows_copy_folder(std::nullopt), "C:\\ProgramData\\Velmora\\netbird");
}

// Replaces what the file held before. The stream is a temporary and closes at the end of the
// statement, so the content can be read straight afterwards. Binary mode keeps the file exactly as
// long as the text, which the tests on size rely on.
void write(fs::path const& path, std::string const& content) { std::ofstream(path, std::ios::binary) << content; }

// A file that cannot be opened reads as an empty string, so a copy that was not made shows up as a
// mismatch.
std::string read(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(LocateWithMachineCopy, KeepsTheCopyUpToDateBySize)
{
    velmora::testing::TempFolder root;
    auto const program = root.path() / "program";
    auto const copy = root.path() / "data" / "Velmora" / "netbird";
    fs::create_directories(program);

    // With no program folder, or none that holds a client, the answer is the bare name and the
    // copy folder is not even created.
    EXPECT_EQ(locate_with_machine_copy({}, copy), "netbird");
    EXPECT_EQ(locate_with_machine_copy(program, copy), "netbird"); // nothing shipped
    EXPECT_FALSE(fs::exists(copy));

    write(program / "netbird.exe", "client-1");
    write(program / "wintun.dll", "driver-1");
    EXPECT_EQ(locate_with_machine_copy(program, copy), (copy / "netbird.exe").string());
    EXPECT_EQ(read(copy / "netbird.exe"), "client-1");
    EXPECT_EQ(read(copy / "wintun.dll"), "driver-1");

    // Same size counts as up to date; the driver is copied every time.
    write(program / "netbird.exe", "client-2");
    write(program / "wintun.dll", "driver-2");
    // `client-1` and `client-2` are both 8 bytes long, so the older client stays in the copy
    // although the contents differ.
    locate_with_machine_copy(program, copy);
    EXPECT_EQ(read(copy / "netbird.exe"), "client-1");
    EXPECT_EQ(read(copy / "wintun.dll"), "driver-2");

    // 9 bytes against the 8 in the copy: the sizes differ, so the client is copied again.
    write(program / "netbird.exe", "client-10");
    locate_with_machine_copy(program, copy);
    EXPECT_EQ(read(copy / "netbird.exe"), "client-10");
}

// When copying fails, the answer is the full path of the client in the program folder, not the
// bare name.
TEST(LocateWithMachineCopy, UsesTheShippedClientWhenNoCopyCanBeMade)
{
    velmora::testing::TempFolder root;
    auto const program = root.path() / "program";
    fs::create_directories(program);
    write(program / "netbird.exe", "client");
    write(root.path() / "file", "a file where the folder should go");

    // The parent of the copy folder is a regular file here, so the folder cannot be created.
    EXPECT_EQ(locate_with_machine_copy(program, root.path() / "file" / "netbird"), (program / "netbird.exe").string());

    // A folder in the target's place: the copy fails and there is no copy file to fall back on.
    auto const copy = root.path() / "copy";
    fs::create_directories(copy / "netbird.exe");
    EXPECT_EQ(locate_with_machine_copy(program, copy), (program / "netbird.exe").string());
}

} // namespace
