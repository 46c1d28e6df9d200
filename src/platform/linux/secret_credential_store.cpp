#if !defined(__linux__)
#    error "Linux only"
#endif

// Credentials in the Secret Service of the session bus (GNOME Keyring, KWallet...). Needs
// libsecret-1-dev; a running secret service at run time.

#include "platform/credential_store.h"

#include "platform/linux/glib_ptr.h"

#include <glib.h>
#include <libsecret/secret.h>

#include <memory>
#include <string>

namespace velmora {

namespace {

// One item per target; the user name is kept beside it, as the credential managers do.
SecretSchema const credential_schema = {
    "app.velmora.desktop.Credential",
    SECRET_SCHEMA_NONE,
    {
        { "target", SECRET_SCHEMA_ATTRIBUTE_STRING },
        { "user", SECRET_SCHEMA_ATTRIBUTE_STRING },
        { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
    },
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

using OwnedError = HandlePtr<GError, g_error_free>;
using HashTablePtr = HandlePtr<GHashTable, g_hash_table_unref>;
using SecretValuePtr = HandlePtr<SecretValue, secret_value_unref>;

// What we were doing, then the service's own words; neither ever carries the secret.
Error from_gerror(GError* raw, char const* context)
{
    OwnedError error(raw);
    if (!error || !error->message || !*error->message)
        return make_error(context);
    return make_error(std::string(context) + ": " + error->message);
}

HashTablePtr attributes_of(std::string const& target, std::string const* user)
{
    // The table borrows the texts; they outlive it in every caller.
    HashTablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("target"), const_cast<char*>(target.c_str()));
    if (user)
        g_hash_table_insert(table.get(), const_cast<char*>("user"), const_cast<char*>(user->c_str()));
    return table;
}

class SecretServiceStore final : public CredentialStore {
public:
    Result<void> write(std::string const& target, std::string const& user, std::span<std::uint8_t const> bytes) override
    {
        // Storing under the same attributes replaces the item in place, so a failed write leaves
        // the earlier credential as it was.
        static char const empty = 0;
        auto const* data = bytes.empty() ? &empty : reinterpret_cast<char const*>(bytes.data());
        SecretValuePtr value(secret_value_new(data, static_cast<gssize>(bytes.size()), "application/octet-stream"));
        auto attributes = attributes_of(target, &user);
        GError* error = nullptr;
        if (!secret_password_storev_binary_sync(&credential_schema, attributes.get(), SECRET_COLLECTION_DEFAULT,
                target.c_str(), value.get(), nullptr, &error))
            return from_gerror(error, "no se pudo guardar la sesión en el servicio de secretos");
        return {};
    }

    Result<std::optional<std::vector<std::uint8_t>>> read(std::string const& target) override
    {
        auto attributes = attributes_of(target, nullptr);
        GError* error = nullptr;
        SecretValuePtr value(
            secret_password_lookupv_binary_sync(&credential_schema, attributes.get(), nullptr, &error));
        if (error)
            return from_gerror(error, "no se pudo leer la sesión del servicio de secretos");
        if (!value)
            return std::optional<std::vector<std::uint8_t>> {};
        gsize length = 0;
        auto const* data = reinterpret_cast<std::uint8_t const*>(secret_value_get(value.get(), &length));
        return std::optional<std::vector<std::uint8_t>> { std::vector<std::uint8_t>(data, data + length) };
    }

    Result<void> remove(std::string const& target) override
    {
        auto attributes = attributes_of(target, nullptr);
        GError* error = nullptr;
        secret_password_clearv_sync(&credential_schema, attributes.get(), nullptr, &error);
        if (error)
            return from_gerror(error, "no se pudo borrar la sesión del servicio de secretos");
        return {};
    }
};

} // namespace

std::unique_ptr<CredentialStore> create_credential_store() { return std::make_unique<SecretServiceStore>(); }

} // namespace velmora
