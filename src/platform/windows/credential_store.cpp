#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: the credential manager (advapi32's CredWriteW, CredReadW, CredDeleteW, CredFree). Each
// credential is a generic one kept on this machine for this user, its blob the bytes unchanged.
// Failures read "message (0x8007XXXX)"; the blob never appears in one.

#include "platform/credential_store.h"

#include "platform/windows/win_error.h"
#include "platform/windows/win_text.h"

#include <windows.h>

#include <wincred.h>

namespace velmora {

namespace {

class CredentialManager final : public CredentialStore {
public:
    Result<void> write(std::string const& target, std::string const& user, std::span<std::uint8_t const> bytes) override
    {
        std::wstring wide_target = win::to_wide(target);
        std::wstring wide_user = win::to_wide(user);
        CREDENTIALW credential {};
        credential.Flags = 0;
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = wide_target.data();
        credential.Comment = nullptr;
        credential.CredentialBlobSize = static_cast<DWORD>(bytes.size());
        credential.CredentialBlob = bytes.empty() ? nullptr : const_cast<BYTE*>(bytes.data());
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        credential.AttributeCount = 0;
        credential.Attributes = nullptr;
        credential.TargetAlias = nullptr;
        credential.UserName = wide_user.data();
        if (bytes.size() > MAXDWORD || !CredWriteW(&credential, 0))
            return make_error(win::hresult_text(bytes.size() > MAXDWORD ? ERROR_INVALID_PARAMETER : GetLastError()));
        return {};
    }

    Result<std::optional<std::vector<std::uint8_t>>> read(std::string const& target) override
    {
        PCREDENTIALW credential = nullptr;
        if (!CredReadW(win::to_wide(target).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
            DWORD const code = GetLastError();
            if (code == ERROR_NOT_FOUND)
                return std::optional<std::vector<std::uint8_t>>();
            return make_error(win::hresult_text(code));
        }
        std::vector<std::uint8_t> bytes;
        if (credential->CredentialBlob && credential->CredentialBlobSize > 0)
            bytes.assign(credential->CredentialBlob, credential->CredentialBlob + credential->CredentialBlobSize);
        // The record holds the secret too: the system's own release, which also clears it.
        CredFree(credential);
        return std::optional<std::vector<std::uint8_t>>(std::move(bytes));
    }

    Result<void> remove(std::string const& target) override
    {
        if (!CredDeleteW(win::to_wide(target).c_str(), CRED_TYPE_GENERIC, 0)) {
            DWORD const code = GetLastError();
            if (code != ERROR_NOT_FOUND)
                return make_error(win::hresult_text(code));
        }
        return {};
    }
};

} // namespace

std::unique_ptr<CredentialStore> create_credential_store() { return std::make_unique<CredentialManager>(); }

} // namespace velmora
