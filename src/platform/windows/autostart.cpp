#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: start at logon as a value of the current user's Run key, named by the program and
// holding the program file's path in double quotes (a path with spaces stays one program) with no
// arguments. Explorer's start-up manager switches such an entry off without deleting it, by a value
// of the same name under StartupApproved; that entry does not start, so it counts as off.

#include "platform/autostart.h"

#include "platform/windows/win_error.h"
#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"

#include <windows.h>

#include <vector>

namespace velmora {

namespace {

constexpr wchar_t run_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t approval_key[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// Whether Explorer's start-up manager holds the entry switched off: its binary value's first byte
// is odd then (2 and 6 mean on, 3 and 7 off).
bool switched_off_by_user(std::wstring const& name)
{
    win::RegKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, approval_key, 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    std::vector<BYTE> data(64);
    auto size = static_cast<DWORD>(data.size());
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return false;
    return type == REG_BINARY && size > 0 && (data[0] & 1) != 0;
}

class RunKeyAutostart final : public Autostart {
public:
    RunKeyAutostart(std::string const& app_name, std::string const& program_path)
        : m_name(win::to_wide(app_name))
        , m_command(L"\"" + win::to_wide(program_path) + L"\"")
    { }

    Result<bool> is_enabled() override
    {
        win::RegKey key;
        LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, run_key, 0, KEY_QUERY_VALUE, key.out());
        if (status == ERROR_FILE_NOT_FOUND)
            return false;
        if (status != ERROR_SUCCESS)
            return win::os_error(static_cast<DWORD>(status));
        status = RegQueryValueExW(key.get(), m_name.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_FILE_NOT_FOUND)
            return false;
        if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
            return win::os_error(static_cast<DWORD>(status));
        return !switched_off_by_user(m_name);
    }

    Result<void> enable() override
    {
        win::RegKey key;
        LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, run_key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
            nullptr, key.out(), nullptr);
        if (status != ERROR_SUCCESS)
            return win::os_error(static_cast<DWORD>(status));
        auto const bytes = static_cast<DWORD>((m_command.size() + 1) * sizeof(wchar_t));
        status = RegSetValueExW(
            key.get(), m_name.c_str(), 0, REG_SZ, reinterpret_cast<BYTE const*>(m_command.c_str()), bytes);
        if (status != ERROR_SUCCESS)
            return win::os_error(static_cast<DWORD>(status));
        // An earlier switch-off in Explorer would keep the new entry from starting.
        forget_approval();
        return {};
    }

    Result<void> disable() override
    {
        win::RegKey key;
        LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, run_key, 0, KEY_SET_VALUE, key.out());
        if (status == ERROR_FILE_NOT_FOUND)
            return {};
        if (status != ERROR_SUCCESS)
            return win::os_error(static_cast<DWORD>(status));
        status = RegDeleteValueW(key.get(), m_name.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            return win::os_error(static_cast<DWORD>(status));
        forget_approval();
        return {};
    }

private:
    void forget_approval()
    {
        win::RegKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, approval_key, 0, KEY_SET_VALUE, key.out()) == ERROR_SUCCESS)
            RegDeleteValueW(key.get(), m_name.c_str());
    }

    std::wstring m_name;
    std::wstring m_command;
};

} // namespace

std::unique_ptr<Autostart> create_autostart(std::string app_name, std::string program_path)
{
    return std::make_unique<RunKeyAutostart>(app_name, program_path);
}

} // namespace velmora
