#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: the real registry through advapi32 (RegCreateKeyExW, RegSetValueExW, RegOpenKeyExW,
// RegDeleteTreeW). Paths are normalised the way the interface names them: empty parts between
// backslashes are dropped, so a path with no part at all never reaches the API as the root itself.

#include "platform/registry.h"

#include "platform/windows/win_error.h"
#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"

#include <windows.h>

namespace velmora {

namespace {

HKEY root_key(RegistryRoot root) { return root == RegistryRoot::current_user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

std::wstring normalised_path(std::string const& path)
{
    std::wstring joined;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start) {
            if (!joined.empty())
                joined.push_back(L'\\');
            joined += win::to_wide(std::string_view(path).substr(start, end - start));
        }
        start = end + 1;
    }
    return joined;
}

class WindowsRegistry final : public Registry {
public:
    Result<void> create_key(RegistryRoot root, std::string const& path) override
    {
        auto const wide_path = normalised_path(path);
        if (wide_path.empty())
            return win::os_error(ERROR_FILE_NOT_FOUND);
        win::RegKey key;
        LONG const status = RegCreateKeyExW(root_key(root), wide_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
            KEY_WRITE, nullptr, key.out(), nullptr);
        if (status != ERROR_SUCCESS)
            return win::os_error(static_cast<DWORD>(status));
        return {};
    }

    Result<void> set_string(
        RegistryRoot root, std::string const& path, std::string const& name, std::string const& data) override
    {
        auto const wide_path = normalised_path(path);
        if (wide_path.empty())
            return win::os_error(ERROR_FILE_NOT_FOUND);
        win::RegKey key;
        LONG status = RegOpenKeyExW(root_key(root), wide_path.c_str(), 0, KEY_SET_VALUE, key.out());
        if (status != ERROR_SUCCESS)
            return win::os_error(static_cast<DWORD>(status));
        return set_string_value(key.get(), name, data);
    }

    Result<void> open_key(RegistryRoot root, std::string const& path) override
    {
        auto const wide_path = normalised_path(path);
        if (wide_path.empty())
            return win::os_error(ERROR_FILE_NOT_FOUND);
        win::RegKey key;
        LONG const status = RegOpenKeyExW(root_key(root), wide_path.c_str(), 0, KEY_READ, key.out());
        if (status != ERROR_SUCCESS)
            return win::os_error(static_cast<DWORD>(status));
        return {};
    }

    Result<void> delete_tree(RegistryRoot root, std::string const& path) override
    {
        // RegDeleteTreeW with an empty subkey would empty the whole root: never ask it that.
        auto const wide_path = normalised_path(path);
        if (wide_path.empty())
            return win::os_error(ERROR_FILE_NOT_FOUND);
        LONG const status = RegDeleteTreeW(root_key(root), wide_path.c_str());
        if (status != ERROR_SUCCESS)
            return win::os_error(static_cast<DWORD>(status));
        return {};
    }

    // REG_SZ as the API stores it: UTF-16 with its terminating NUL, the byte count including it.
    static Result<void> set_string_value(HKEY key, std::string const& name, std::string const& data)
    {
        std::wstring const wide_name = win::to_wide(name);
        std::wstring const wide_data = win::to_wide(data);
        auto const bytes = static_cast<DWORD>((wide_data.size() + 1) * sizeof(wchar_t));
        LONG const status = RegSetValueExW(
            key, wide_name.c_str(), 0, REG_SZ, reinterpret_cast<BYTE const*>(wide_data.c_str()), bytes);
        if (status != ERROR_SUCCESS)
            return win::os_error(static_cast<DWORD>(status));
        return {};
    }
};

} // namespace

std::unique_ptr<Registry> create_registry() { return std::make_unique<WindowsRegistry>(); }

} // namespace velmora
