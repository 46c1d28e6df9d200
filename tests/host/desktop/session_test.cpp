/*
 * Tests how the session text is stored, loaded and cleared as one credential, using a store kept
 * in memory. The text is treated as opaque, and storing again replaces the earlier one. Storing
 * reports its errors, while loading answers null when there is nothing usable and clearing answers
 * null even when the store fails.
 */
#include "desktop/session.h"

#include "support/memory_credential_store.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::MemoryCredentialStore;

std::string accented(std::size_t letters) // two UTF-8 bytes each
{
    std::string text;
    for (std::size_t i = 0; i < letters; ++i)
        text += "é";
    return text;
}

TEST(SessionCredential, SizeBoundIsOnBytesAndKeepsTheEarlierCredential)
{
    struct Case {
        char const* label;
        std::string text;
        bool fits;
    };
    // The last case tells bytes from characters: 1100 * 2 + 400 = 2600 bytes exceed the bound of
    // 2560, though 1500 characters would not.
    Case const cases[] = {
        { "2560 ASCII bytes", std::string(2560, 'a'), true },
        { "2561 ASCII bytes", std::string(2561, 'a'), false },
        { "1280 two-byte letters, 2560 bytes", accented(1280), true },
        { "1500 characters, 2600 bytes", accented(1100) + std::string(400, 'a'), false },
    };
    for (auto const& c : cases) {
        MemoryCredentialStore store;
        // A refused text must leave this one in place, which the load below confirms.
        ASSERT_TRUE(session_store(store, "earlier").ok());
        auto stored = session_store(store, c.text);
        EXPECT_EQ(stored.ok(), c.fits) << c.label;
        if (!c.fits) {
            EXPECT_EQ(stored.error().text, "la sesión no cabe en el administrador de credenciales") << c.label;
        }
        auto loaded = session_load(store);
        ASSERT_TRUE(loaded.ok());
        EXPECT_EQ(loaded.value(), Json(c.fits ? c.text : std::string("earlier"))) << c.label;
    }
}

TEST(SessionCredential, WritesOneCredentialUnderTheFixedNames)
{
    MemoryCredentialStore store;
    ASSERT_TRUE(session_store(store, R"({"rt":"a","ws":null})").ok());
    ASSERT_TRUE(session_store(store, "no es JSON").ok());
    // The second call overwrote the first credential, and text that is not JSON was accepted like
    // the rest.
    ASSERT_EQ(store.items.size(), 1u);
    EXPECT_EQ(store.items.begin()->first, "Velmora/sesion");
    EXPECT_EQ(store.items.begin()->second.first, "velmora");
    EXPECT_EQ(session_load(store).value(), Json("no es JSON"));
}

TEST(SessionCredential, LoadGivesNullForAbsentBrokenOrUnreadable)
{
    MemoryCredentialStore store;
    EXPECT_EQ(session_load(store).value(), Json(nullptr)) << "nothing stored";

    store.items["Velmora/sesion"] = { "velmora", { 'a', 0xc3 } }; // cut in the middle of "é"
    EXPECT_EQ(session_load(store).value(), Json(nullptr)) << "not UTF-8";

    store.items["Velmora/sesion"] = { "velmora", {} };
    EXPECT_EQ(session_load(store).value(), Json("")) << "the empty text is a session";

    // The empty text is still stored, so a null here comes from the failing store and not from a
    // lack of data.
    store.fail_with = "No se pudo conectar";
    EXPECT_EQ(session_load(store).value(), Json(nullptr)) << "store fails";
}

TEST(SessionCredential, StoreFailureIsTheSystemText)
{
    MemoryCredentialStore store;
    store.fail_with = "Cannot autolaunch D-Bus without X11 $DISPLAY";
    auto stored = session_store(store, "secreto");
    ASSERT_FALSE(stored.ok());
    EXPECT_EQ(stored.error().text, store.fail_with);
}

TEST(SessionCredential, ClearAlwaysAnswersNull)
{
    MemoryCredentialStore store;
    ASSERT_TRUE(session_store(store, "x").ok());
    EXPECT_EQ(session_clear(store).value(), Json(nullptr));
    // The credential is already gone; clearing an absent one is no error.
    EXPECT_EQ(session_clear(store).value(), Json(nullptr));
    EXPECT_EQ(session_load(store).value(), Json(nullptr));
    store.fail_with = "fallo";
    EXPECT_EQ(session_clear(store).value(), Json(nullptr));
}

} // namespace
} // namespace velmora
