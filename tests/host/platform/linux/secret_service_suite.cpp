// The credential store against a real Secret Service, and without one. Run by
// run_secret_service_suite.sh, which starts a private session bus with an unlocked keyring (the
// SecretService cases) or points the bus address at nothing (the NoSecretService cases).

#include "desktop/session.h"
#include "platform/credential_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace velmora {
namespace {

// The credential lives in the keyring, outside this process, and so outlasts the fixture. Clearing
// it before and after each case keeps one case from seeing what another stored, even if an earlier
// run broke off.
class SecretService : public ::testing::Test {
protected:
    void SetUp() override { (void)session_clear(*m_store); }
    void TearDown() override { (void)session_clear(*m_store); }

    std::unique_ptr<CredentialStore> m_store = create_credential_store();
};

TEST_F(SecretService, TextComesBackExactly)
{
    // The 2560 characters are the largest text that fits, one byte below the smallest that the
    // bound test expects to fail.
    std::string const texts[] = {
        R"({"rt":"eyJ\"a\"\\b","ws":null})",
        "líneas\ncon\r\nsaltos\ty ñandú 🦊 \"comillas\" 'simples'",
        std::string(2560, 'z'),
        "",
        "no es JSON",
    };
    for (auto const& text : texts) {
        ASSERT_TRUE(session_store(*m_store, text).ok()) << text;
        auto loaded = session_load(*m_store);
        ASSERT_TRUE(loaded.ok());
        // The text comes back as a JSON string and is not parsed, even when it is JSON itself. An
        // empty text gives an empty string, which differs from the null that means no session.
        EXPECT_EQ(loaded.value(), Json(text)) << text;
    }
}

TEST_F(SecretService, BinaryBytesAreKeptAsTheyAre)
{
    // The zero bytes would cut the value short if it were handled as a C string, and 0xff can
    // never occur in UTF-8.
    std::vector<std::uint8_t> bytes { 0x00, 0xff, 0x0a, 0x00, 0x80, 0x41 };
    ASSERT_TRUE(m_store->write(session_credential_target, session_credential_user, bytes).ok());
    auto read = m_store->read(session_credential_target);
    ASSERT_TRUE(read.ok()) << read.error().text;
    ASSERT_TRUE(read.value().has_value());
    EXPECT_EQ(*read.value(), bytes);
    EXPECT_EQ(session_load(*m_store).value(), Json(nullptr)) << "not UTF-8 reads as no session";
}

TEST_F(SecretService, OverTheBoundFailsAndKeepsTheStoredSession)
{
    ASSERT_TRUE(session_store(*m_store, "anterior").ok());
    std::string accented;
    for (int i = 0; i < 1281; ++i)
        accented += "á"; // 2562 bytes, 1281 characters
    // The first text is one byte over the bound. The second has far fewer characters than 2560 but
    // more bytes, so it fails only if the bound counts bytes.
    for (auto const& text : { std::string(2561, 'a'), accented }) {
        auto stored = session_store(*m_store, text);
        ASSERT_FALSE(stored.ok());
        EXPECT_EQ(stored.error().text, "la sesión no cabe en el administrador de credenciales");
        // A refused write must leave the earlier credential in place.
        EXPECT_EQ(session_load(*m_store).value(), Json("anterior"));
    }
}

TEST_F(SecretService, ClearRemovesTheOneCredential)
{
    ASSERT_TRUE(session_store(*m_store, "uno").ok());
    ASSERT_TRUE(session_store(*m_store, "dos").ok());
    EXPECT_EQ(session_load(*m_store).value(), Json("dos")) << "a write replaces the earlier one";
    EXPECT_EQ(session_clear(*m_store).value(), Json(nullptr));
    EXPECT_EQ(session_load(*m_store).value(), Json(nullptr));
    EXPECT_EQ(session_clear(*m_store).value(), Json(nullptr)) << "nothing left to clear";
    // Asked directly, the store reports a missing credential as a success without a value, not as
    // an error.
    auto read = m_store->read(session_credential_target);
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read.value().has_value());
}

// Whether any file below `folder` holds `marker`.
bool some_file_holds(std::filesystem::path const& folder, std::string const& marker)
{
    // A folder that cannot be opened gives an empty range, and the answer is then false.
    std::error_code error;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (contents.find(marker) != std::string::npos)
            return true;
    }
    return false;
}

TEST(NoSecretService, StoreFailsClearlyAndNothingIsWrittenElsewhere)
{
    auto store = create_credential_store();
    std::string const token = "rt-3f9c1b7e-secreto-que-no-debe-aparecer";
    auto stored = session_store(*store, token);
    ASSERT_FALSE(stored.ok());
    EXPECT_FALSE(stored.error().text.empty());
    EXPECT_EQ(stored.error().text.find(token), std::string::npos) << "the token is never in an error text";
    // Without a service only storing fails. Loading and clearing answer as if there were no
    // session.
    EXPECT_EQ(session_load(*store).value(), Json(nullptr));
    EXPECT_EQ(session_clear(*store).value(), Json(nullptr));

    char const* home = std::getenv("HOME");
    // Without a home folder the search below would have no place to look.
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(some_file_holds(home, token)) << "no fallback file under " << home;
    EXPECT_FALSE(some_file_holds(std::filesystem::temp_directory_path(), token));
}

} // namespace
} // namespace velmora
