#if !defined(__linux__)
#    error "This file is the Linux implementation of platform/app_source.h"
#endif

// Linux: GIO (libglib2.0-dev) reads the XDG application entries and starts them. Assumes the
// XDG base-directory variables; unset ones take their documented defaults.

#include "platform/app_source.h"

#include "platform/folder_walk.h"
#include "platform/linux/glib_ptr.h"
#include "platform/linux/os_error.h"
#include "platform/unicode.h"

#include <cstdlib>
#include <gio/gdesktopappinfo.h>
#include <string_view>

namespace velmora {

namespace {

std::vector<std::filesystem::path> application_folders()
{
    // The machine-wide folders come first, then the user's own, so that on equal names the
    // machine-wide entry wins, as it does with Start Menu shortcuts.
    std::vector<std::filesystem::path> folders;
    char const* data_dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs = data_dirs && *data_dirs ? data_dirs : "/usr/local/share/:/usr/share/";
    while (!dirs.empty()) {
        auto const colon = dirs.find(':');
        auto const dir = dirs.substr(0, colon);
        if (dir.starts_with('/')) // relative entries are invalid and ignored
            folders.push_back(std::filesystem::path(dir) / "applications");
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    if (char const* data_home = std::getenv("XDG_DATA_HOME"); data_home && data_home[0] == '/')
        folders.push_back(std::filesystem::path(data_home) / "applications");
    else if (char const* home = std::getenv("HOME"); home && home[0] == '/')
        folders.push_back(std::filesystem::path(home) / ".local" / "share" / "applications");
    return folders;
}

class XdgAppSource final : public AppSource {
public:
    std::vector<AppEntry> collect() override
    {
        std::vector<AppEntry> entries;
        for (auto const& folder : application_folders()) {
            walk_folder_depth_first(folder, [&](std::filesystem::path const& path) {
                if (path.extension() != ".desktop")
                    return;
                GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(path.c_str()));
                // NoDisplay, Hidden and entries meant for other desktops are not programs the
                // user would find in a menu.
                if (!info || g_desktop_app_info_get_is_hidden(info.get())
                    || !g_app_info_should_show(G_APP_INFO(info.get())))
                    return;
                char const* name = g_app_info_get_name(G_APP_INFO(info.get()));
                if (!name || !is_valid_utf8(name))
                    return;
                entries.push_back({ name, lossy_utf8(path.string()) });
            });
        }
        return entries;
    }

    Result<void> launch(AppEntry const& entry) override
    {
        // The entry's own command line, started by GIO directly: no shell, and not the entry file
        // handed to a generic opener.
        GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(entry.path.c_str()));
        if (!info)
            return make_error("no se pudo leer la aplicación " + entry.path);
        GErrorPtr error;
        if (!g_app_info_launch(G_APP_INFO(info.get()), nullptr, nullptr, error.out()))
            return make_error(gerror_text(error.get()));
        return {};
    }
};

} // namespace

std::unique_ptr<AppSource> make_system_app_source() { return std::make_unique<XdgAppSource>(); }

} // namespace velmora
