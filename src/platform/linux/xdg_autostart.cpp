#if !defined(__linux__)
#    error "Linux only"
#endif

// XDG autostart entry in the user's config folder. Needs nothing beyond the C++ library.

#include "platform/linux/xdg_autostart.h"

#include "platform/linux/atomic_file.h"
#include "platform/linux/os_error.h"
#include "platform/linux/user_folders.h"

#include <cerrno>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace velmora {

namespace {

class XdgAutostart final : public Autostart {
public:
    XdgAutostart(std::filesystem::path folder, std::string app_name, std::string program_path)
        : m_entry(std::move(folder) / (app_name + ".desktop"))
        , m_app_name(std::move(app_name))
        , m_program_path(std::move(program_path))
    { }

    Result<bool> is_enabled() override
    {
        if (!m_entry.is_absolute())
            return make_error(os_error_text(ENOENT));
        std::ifstream file(m_entry);
        if (!file) {
            if (errno == ENOENT)
                return false;
            return make_error(os_error_text(errno));
        }
        // Desktops switch an entry off without deleting it; such an entry does not start anything.
        std::string line;
        while (std::getline(file, line)) {
            if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false")
                return false;
        }
        return true;
    }

    Result<void> enable() override
    {
        auto exec = desktop_entry_exec(m_program_path);
        if (!exec)
            return make_error("la ruta del programa no cabe en una entrada de inicio automático");
        std::string entry = "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Version=1.0\n"
                            "Name="
            + m_app_name + "\nExec=" + *exec + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
        return replace_file_atomically(m_entry, entry);
    }

    Result<void> disable() override
    {
        if (!m_entry.is_absolute())
            return make_error(os_error_text(ENOENT));
        if (::unlink(m_entry.c_str()) != 0 && errno != ENOENT)
            return make_error(os_error_text(errno));
        return {};
    }

private:
    std::filesystem::path m_entry;
    std::string m_app_name;
    std::string m_program_path;
};

} // namespace

std::optional<std::string> desktop_entry_exec(std::string const& program_path)
{
    // Two layers: the Exec rules quote the argument (escaping " ` $ \ inside the quotes), then the
    // desktop entry's string rules double every backslash once more. A literal % would be written
    // "%%", but GLib looks for the program under the written path, "%%" and all, and refuses the
    // entry: the desktops built on it would never start it, so such a path is not written at all.
    std::string quoted = "\"";
    for (char c : program_path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '%')
            return std::nullopt;
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

std::unique_ptr<Autostart> create_xdg_autostart(
    std::filesystem::path folder, std::string app_name, std::string program_path)
{
    return std::make_unique<XdgAutostart>(std::move(folder), std::move(app_name), std::move(program_path));
}

std::unique_ptr<Autostart> create_autostart(std::string app_name, std::string program_path)
{
    return create_xdg_autostart(user_config_folder() / "autostart", std::move(app_name), std::move(program_path));
}

} // namespace velmora
