// The session credential on the real credential manager. The session code always names the same
// target; a store that renames it to a name of this run keeps the tests off the user's own session.

#include "desktop/session.h"
#include "platform/credential_store.h"
#include "platform/windows/win_text.h"
#include "support/windows_test_support.h"

#include <windows.h>

#include <wincred.h>

#include <gtest/gtest.h>

#include <regex>

namespace velmora {
namespace {

class RenamedTargetStore final : public CredentialStore {
public:
    explicit RenamedTargetStore(std::string target)
        : m_target(std::move(target))
    { }
    ~RenamedTargetStore() override { (void)m_store->remove(m_target); }

    Result<void> write(std::string const&, std::string const& user, std::span<std::uint8_t const> bytes) override
    {
        return m_store->write(m_target, user, bytes);
    }
    Result<std::optional<std::vector<std::uint8_t>>> read(std::string const&) override
    {
        return m_store->read(m_target);
    }
    Result<void> remove(std::string const&) override { return m_store->remove(m_target); }

    std::string const& target() const { return m_target; }

private:
    std::string m_target;
    std::unique_ptr<CredentialStore> m_store = create_credential_store();
};

std::string repeated(std::string const& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

Json loaded(CredentialStore& store)
{
    auto result = session_load(store);
    EXPECT_TRUE(result.ok());
    return result.ok() ? result.value() : Json("load failed");
}

TEST(CredentialManager, KeepsTextsUpToTheByteBoundUnchanged)
{
    RenamedTargetStore store(test::unique_name("Velmora/test"));
    std::string const texts[] = {
        std::string(2560, 'a'), // exactly at the bound
        repeated("\xC3\xB1", 1280), // 1,280 letters, 2,560 bytes
        R"({"rt":"token","ws":"espacio"})", "not json at all {",
        "", // the empty text, not "no session"
    };
    for (auto const& text : texts) {
        ASSERT_TRUE(session_store(store, text).ok()) << text.size();
        EXPECT_EQ(loaded(store), Json(text)) << text.size();
    }
}

TEST(CredentialManager, RefusesTextsAboveTheBoundAndKeepsTheEarlierOne)
{
    RenamedTargetStore store(test::unique_name("Velmora/test"));
    ASSERT_TRUE(session_store(store, "earlier").ok());
    std::string const too_large[] = {
        std::string(2561, 'a'),
        // 1,500 characters, 1,100 of them accented: 2,600 bytes.
        repeated("\xC3\xA9", 1100) + std::string(400, 'x'),
    };
    for (auto const& text : too_large) {
        auto stored = session_store(store, text);
        ASSERT_FALSE(stored.ok()) << text.size();
        EXPECT_EQ(stored.error().text, session_too_large_text);
        EXPECT_EQ(loaded(store), Json("earlier"));
    }
}

TEST(CredentialManager, MissingOrClearedSessionLoadsAsNull)
{
    RenamedTargetStore store(test::unique_name("Velmora/test"));
    EXPECT_EQ(loaded(store), Json(nullptr));
    EXPECT_EQ(session_clear(store).value(), Json(nullptr)); // nothing to delete

    ASSERT_TRUE(session_store(store, "value").ok());
    EXPECT_EQ(session_clear(store).value(), Json(nullptr));
    EXPECT_EQ(loaded(store), Json(nullptr));
    EXPECT_EQ(session_clear(store).value(), Json(nullptr));
}

TEST(CredentialManager, WritesOneGenericCredentialOfThisMachine)
{
    RenamedTargetStore store(test::unique_name("Velmora/test"));
    std::string const text = "sesi\xC3\xB3n";
    ASSERT_TRUE(write_session_credential(store, text).ok());

    PCREDENTIALW record = nullptr;
    ASSERT_TRUE(CredReadW(win::to_wide(store.target()).c_str(), CRED_TYPE_GENERIC, 0, &record));
    EXPECT_EQ(record->Type, static_cast<DWORD>(CRED_TYPE_GENERIC));
    EXPECT_EQ(record->Persist, static_cast<DWORD>(CRED_PERSIST_LOCAL_MACHINE));
    EXPECT_EQ(win::to_utf8(record->UserName), "velmora");
    // The UTF-8 bytes themselves: no terminator, no conversion to UTF-16.
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(record->CredentialBlob), record->CredentialBlobSize), text);
    CredFree(record);
}

TEST(CredentialManager, FailureTextCarriesTheHresultButNeverTheSecret)
{
    auto store = create_credential_store();
    std::string const secret = "secreto-que-no-debe-salir";
    std::span<std::uint8_t const> bytes(reinterpret_cast<std::uint8_t const*>(secret.data()), secret.size());
    // A target name above the credential manager's longest (32,767 characters).
    auto written = store->write(std::string(40000, 'a'), "velmora", bytes);
    ASSERT_FALSE(written.ok());
    EXPECT_TRUE(std::regex_match(written.error().text, std::regex(R"(.+ \(0x8007[0-9A-F]{4}\))")))
        << written.error().text;
    EXPECT_EQ(written.error().text.find(secret), std::string::npos);

    auto missing = store->read(test::unique_name("Velmora/absent"));
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing.value().has_value());
}

} // namespace
} // namespace velmora
