/*
 * Stores, loads and clears one text under a fixed target in the CredentialStore. Storing passes a
 * failure on, while loading and clearing reply null instead.
 */
#include "desktop/session.h"

#include "platform/unicode.h"

#include <string_view>

namespace velmora {

Result<void> write_session_credential(CredentialStore& store, std::string const& text)
{
    // Counts bytes, not characters: 2560 pass, 2561 are refused before the store is called, so an
    // earlier credential is left alone.
    if (text.size() > session_credential_max_bytes)
        return make_error(session_too_large_text);
    std::span<std::uint8_t const> bytes(reinterpret_cast<std::uint8_t const*>(text.data()), text.size());
    return store.write(session_credential_target, session_credential_user, bytes);
}

Result<Json> session_store(CredentialStore& store, std::string const& value)
{
    if (auto written = write_session_credential(store, value); !written)
        return written.error();
    return Json(nullptr);
}

Result<Json> session_load(CredentialStore& store)
{
    auto stored = store.read(session_credential_target);
    // Every failure reads as "no session": the web UI then signs in again.
    if (!stored || !stored.value())
        return Json(nullptr);
    auto const& bytes = *stored.value();
    std::string_view text(reinterpret_cast<char const*>(bytes.data()), bytes.size());
    // The store gives raw bytes, and a JSON string must be valid Unicode, so other content also
    // replies null.
    if (!is_valid_utf8(text))
        return Json(nullptr);
    return Json(std::string(text));
}

Result<Json> session_clear(CredentialStore& store)
{
    (void)store.remove(session_credential_target);
    return Json(nullptr);
}

} // namespace velmora
