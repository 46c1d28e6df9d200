#pragma once

// The web UI's session text, kept in the system's credential store as one credential. The host
// never looks inside the text.

#include "platform/credential_store.h"
#include "platform/json.h"
#include "platform/result.h"

#include <cstddef>
#include <string>

namespace velmora {

inline constexpr char session_credential_target[] = "Velmora/sesion";
inline constexpr char session_credential_user[] = "velmora";
// The largest credential the Windows credential manager takes; kept on every system alike.
inline constexpr std::size_t session_credential_max_bytes = 2560;

inline constexpr char session_too_large_text[] = "la sesión no cabe en el administrador de credenciales";

Result<void> write_session_credential(CredentialStore& store, std::string const& text);

// Command bodies: `session_store` (value: text), `session_load`, `session_clear`.
Result<Json> session_store(CredentialStore& store, std::string const& value);
Result<Json> session_load(CredentialStore& store);
Result<Json> session_clear(CredentialStore& store);

} // namespace velmora
