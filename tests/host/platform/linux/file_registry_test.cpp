/*
 * Checks a registry that keeps its keys in a JSON file: lookup without regard to letter case, the
 * Windows error texts, and the state of the file after damage or a killed writer. Each test opens
 * the registry on its own temporary folder and, where the returned results cannot show enough,
 * reads HKEY_CURRENT_USER.json directly.
 */
#include "platform/linux/file_registry.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora {
namespace {

constexpr auto user = RegistryRoot::current_user;
std::string const missing_key = "El sistema no puede encontrar el archivo especificado. (os error 2)";

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(FileRegistry, KeysAndValueNamesIgnoreLetterCase)
{
    testing::TempFolder folder;
    auto registry = create_file_registry(folder.path());
    ASSERT_TRUE(registry->create_key(user, "Software\\Classes\\*\\shell\\Velmora").ok());
    EXPECT_TRUE(registry->open_key(user, "SOFTWARE\\classes\\*\\Shell").ok()) << "intermediate keys exist";
    ASSERT_TRUE(registry->set_string(user, "software\\CLASSES\\*\\shell\\velmora", "MUIVerb", "uno").ok());
    // The same key and value in other letter case, so "dos" must replace "uno" and not become a
    // second value.
    ASSERT_TRUE(registry->set_string(user, "Software\\Classes\\*\\shell\\Velmora", "muiverb", "dos").ok());
    ASSERT_TRUE(registry->create_key(user, "SOFTWARE\\CLASSES").ok()) << "opening an existing key";

    auto text = read_file(folder.path() / "HKEY_CURRENT_USER.json");
    EXPECT_EQ(text.find("uno"), std::string::npos) << "one value, replaced";
    EXPECT_NE(text.find("dos"), std::string::npos);
    EXPECT_EQ(text.find("CLASSES"), std::string::npos) << "a key keeps the case it was created with";
    EXPECT_FALSE(registry->open_key(RegistryRoot::local_machine, "Software").ok()) << "roots are apart";
}

TEST(FileRegistry, MissingKeysGiveTheWindowsText)
{
    testing::TempFolder folder;
    auto registry = create_file_registry(folder.path());
    ASSERT_TRUE(registry->create_key(user, "A\\B").ok());
    struct Case {
        char const* label;
        Result<void> result;
    };
    // The calls run in order while the array is built. If setting a value created the missing key
    // A\C, the last deletion would succeed and its case would fail.
    Case cases[] = {
        { "open", registry->open_key(user, "A\\C") },
        { "set on a missing key", registry->set_string(user, "A\\C", "", "x") },
        { "delete below a missing key", registry->delete_tree(user, "X\\B") },
        { "delete a missing key", registry->delete_tree(user, "A\\C") },
    };
    for (auto const& c : cases) {
        ASSERT_FALSE(c.result.ok()) << c.label;
        EXPECT_EQ(c.result.error().text, missing_key) << c.label;
    }
    ASSERT_TRUE(registry->delete_tree(user, "a").ok());
    EXPECT_FALSE(registry->open_key(user, "A\\B").ok()) << "the whole tree went";
}

TEST(FileRegistry, ADamagedFileIsReportedAndNotOverwritten)
{
    testing::TempFolder folder;
    // The JSON breaks off inside a string, so it cannot be parsed.
    auto file = folder.write("HKEY_CURRENT_USER.json", "{\"name\": \"\", \"subk");
    auto registry = create_file_registry(folder.path());
    auto created = registry->create_key(user, "A");
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().text, "La base de datos del Registro de configuración está dañada. (os error 1009)");
    // Treating an unreadable file as an empty registry would wipe the user's keys at the next
    // write, so the bytes must stay as they were.
    EXPECT_EQ(read_file(file), "{\"name\": \"\", \"subk");
}

// A writer killed at any moment leaves the file whole: either the state before a write or the
// state after it.
TEST(FileRegistry, AKilledWriterNeverLeavesATornFile)
{
    testing::TempFolder folder;
    // Large values make each write take longer, so a kill is more likely to land in the middle of
    // one.
    std::string const big_a(256 * 1024, 'a');
    std::string const big_b(256 * 1024, 'b');
    // The wait before the kill grows from 5 ms in round 0 to 54 ms in round 7, which spreads the
    // kills over different moments.
    for (int round = 0; round < 8; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto registry = create_file_registry(folder.path());
            (void)registry->create_key(user, "K");
            // The child loops until it is killed, so it never returns into the test framework.
            for (int i = 0;; ++i)
                (void)registry->set_string(user, "K", "v", i % 2 ? big_a : big_b);
        }
        ::usleep(static_cast<useconds_t>(5000 + round * 7000));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure the writer is gone before the file is read.
        int status = 0;
        ::waitpid(child, &status, 0);

        if (!std::filesystem::exists(folder.path() / "HKEY_CURRENT_USER.json"))
            continue; // killed before its first write was complete
        // A torn file would not parse and read as a damaged registry.
        auto registry = create_file_registry(folder.path());
        // The child creates K before it sets any value, so a complete file already holds the key.
        auto opened = registry->open_key(user, "K");
        EXPECT_TRUE(opened.ok()) << "round " << round << ": " << opened.error().text;
    }
}

} // namespace
} // namespace velmora
