#if !defined(_WIN32)
#    error "This file is the Windows implementation of platform/app_source.h"
#endif

// Windows: the Start Menu's shortcuts (kernel32 for the two variables; the shell, through
// open_with_system, starts a shortcut). The walk itself is the portable one of start_menu_walk.h.

#include <windows.h>

#include <optional>
#include <string>

#include "platform/app_source.h"
#include "platform/start_menu_walk.h"
#include "platform/system_open.h"

namespace velmora {

namespace {

// The variable's value as UTF-8; none when it is unset or holds an unpaired surrogate, which is
// not valid Unicode (the conversion refuses it rather than replacing it, unlike the lossy one the
// other services use).
std::optional<std::string> variable(wchar_t const* name)
{
    std::wstring value(64, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        DWORD const length = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
                return std::nullopt;
            value.clear(); // set, but empty
            break;
        }
        if (length < value.size()) {
            value.resize(length);
            break;
        }
        value.resize(length); // too small: length counts the terminating NUL
    }
    if (value.empty())
        return std::string();
    int const size = WideCharToMultiByte(
        CP_UTF8, WC_ERR_INVALID_CHARS, value.data(), int(value.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::nullopt;
    std::string text(std::size_t(size), '\0');
    WideCharToMultiByte(
        CP_UTF8, WC_ERR_INVALID_CHARS, value.data(), int(value.size()), text.data(), size, nullptr, nullptr);
    return text;
}

class StartMenuAppSource final : public AppSource {
public:
    std::vector<AppEntry> collect() override
    {
        return collect_start_menu_apps(variable(L"ProgramData"), variable(L"APPDATA"));
    }

    // The shortcut itself goes to the shell, which starts the program behind it with the
    // shortcut's own arguments, working folder and window state.
    Result<void> launch(AppEntry const& entry) override { return open_with_system(entry.path); }
};

} // namespace

std::unique_ptr<AppSource> make_system_app_source() { return std::make_unique<StartMenuAppSource>(); }

} // namespace velmora
