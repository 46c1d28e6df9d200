#if !defined(__linux__)
#    error "Linux only"
#endif

// The verbs as desktop entries, scripts and actions in the user's data folder. Needs nothing beyond
// the C++ library; the file managers find the files on their own.

#include "platform/linux/file_manager_verbs.h"

#include "platform/linux/atomic_file.h"
#include "platform/linux/os_error.h"
#include "platform/linux/user_folders.h"
#include "platform/linux/xdg_autostart.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

namespace fs = std::filesystem;

constexpr char const* scripts_folder = "nautilus/scripts/Velmora";

fs::path desktop_entry_of(fs::path const& data, FileManagerVerb const& verb)
{
    return data / "applications" / (std::string("velmora-") + verb.action + ".desktop");
}
fs::path script_of(fs::path const& data, FileManagerVerb const& verb) { return data / scripts_folder / verb.menu_text; }
fs::path nemo_action_of(fs::path const& data, FileManagerVerb const& verb)
{
    return data / "nemo" / "actions" / (std::string("velmora-") + verb.action + ".nemo_action");
}
fs::path service_menu_of(fs::path const& data) { return data / "kio" / "servicemenus" / "velmora.desktop"; }

// A key file's string value: the backslash and the control characters a line cannot hold escaped.
std::string key_file_value(std::string const& text)
{
    std::string value;
    for (char c : text) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

// One word for a POSIX shell and for GLib's shell-like splitting alike.
std::string single_quoted(std::string const& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string desktop_entry(std::string const& exec, FileManagerVerb const& verb)
{
    // No display: the entry is there to be offered for a file, not as one more program in the menus.
    // Every type of file derives from application/octet-stream under the shared MIME rules.
    return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + key_file_value(verb.menu_text) + "\nExec=" + exec
        + " --file %f --action " + verb.action
        + "\nMimeType=application/octet-stream;\nNoDisplay=true\nTerminal=false\n";
}

// GNOME Files runs a script with the selected local files as its arguments (names relative to its
// working folder, the folder shown) and no shell of its own; each file starts the program once, as
// a desktop entry's %f does, and the running program takes it over. No file name goes into a
// command line: each is one argument from start to end.
std::string nautilus_script(std::string const& program_path, FileManagerVerb const& verb)
{
    return "#!/bin/sh\nfor file in \"$@\"; do\n    " + single_quoted(program_path) + " --file \"$file\" --action "
        + verb.action + " &\ndone\n";
}

// Nemo puts the selected file's path in place of %F, its spaces (and quotes and backslashes) each
// behind a backslash when asked to, and splits the line into arguments the way GLib does, without
// a shell; a single selection makes it one path. Nemo quotes nothing itself: with its quotes the
// escapes inside them would stay in the path.
std::string nemo_action(std::string const& program_path, FileManagerVerb const& verb)
{
    return "[Nemo Action]\nActive=true\nName=" + key_file_value(verb.menu_text)
        + "\nExec=" + key_file_value(single_quoted(program_path) + " --file %F --action " + verb.action)
        + "\nSelection=s\nExtensions=nodirs;\nEscapeSpaces=true\n";
}

std::string service_menu(std::string const& exec, std::span<FileManagerVerb const> verbs)
{
    std::string actions;
    for (auto const& verb : verbs)
        actions += std::string(verb.action) + ";";
    std::string menu
        = "[Desktop Entry]\nType=Service\nMimeType=all/allfiles;\nActions=" + actions + "\nX-KDE-Submenu=Velmora\n";
    for (auto const& verb : verbs)
        menu += std::string("\n[Desktop Action ") + verb.action + "]\nName=" + key_file_value(verb.menu_text)
            + "\nExec=" + exec + " --file %f --action " + verb.action + "\n";
    return menu;
}

// Files the file manager runs must be executable: GNOME Files runs no other script, and KDE reads a
// service menu in the user's folder only when it is.
Result<void> write_file(fs::path const& file, std::string const& contents, mode_t mode)
{
    VELMORA_TRY_VOID(replace_file_atomically(file, contents));
    if (::chmod(file.c_str(), mode) != 0)
        return os_error(errno);
    return {};
}

class DataFolderVerbs final : public FileManagerVerbs {
public:
    explicit DataFolderVerbs(fs::path data)
        : m_data(std::move(data))
    { }

    Result<void> add(std::string const& program_path, std::span<FileManagerVerb const> verbs) override
    {
        if (!m_data.is_absolute())
            return os_error(ENOENT);
        // A path the entries cannot start (one with a "%" among them) is refused before anything
        // is written, so no file manager shows a verb that does nothing.
        auto exec = desktop_entry_exec(program_path);
        if (!exec)
            return make_error("la ruta del programa no cabe en una entrada del gestor de archivos");
        for (auto const& verb : verbs)
            VELMORA_TRY_VOID(write_file(desktop_entry_of(m_data, verb), desktop_entry(*exec, verb), 0644));
        for (auto const& verb : verbs)
            VELMORA_TRY_VOID(write_file(script_of(m_data, verb), nautilus_script(program_path, verb), 0755));
        for (auto const& verb : verbs)
            VELMORA_TRY_VOID(write_file(nemo_action_of(m_data, verb), nemo_action(program_path, verb), 0644));
        return write_file(service_menu_of(m_data), service_menu(*exec, verbs), 0755);
    }

    Result<void> remove(std::span<FileManagerVerb const> verbs) override
    {
        if (!m_data.is_absolute())
            return os_error(ENOENT);
        bool removed = false;
        std::optional<Error> failure;
        for (auto const& file : file_manager_verb_files(m_data, verbs)) {
            if (::unlink(file.c_str()) == 0)
                removed = true;
            else if (errno != ENOENT && !failure)
                failure = os_error(errno);
        }
        // The scripts' own submenu goes with its last script; a file the user put there keeps it.
        if (::rmdir((m_data / scripts_folder).c_str()) != 0 && errno != ENOENT && errno != ENOTEMPTY && errno != EEXIST
            && !failure)
            failure = os_error(errno);
        if (failure)
            return *failure;
        if (!removed)
            return os_error(ENOENT);
        return {};
    }

    bool present(std::span<FileManagerVerb const> verbs) override
    {
        if (!m_data.is_absolute())
            return false;
        for (auto const& file : file_manager_verb_files(m_data, verbs)) {
            struct stat facts { };
            if (::lstat(file.c_str(), &facts) == 0)
                return true;
        }
        return false;
    }

private:
    fs::path m_data;
};

} // namespace

std::vector<fs::path> file_manager_verb_files(fs::path const& data_folder, std::span<FileManagerVerb const> verbs)
{
    std::vector<fs::path> files;
    for (auto const& verb : verbs)
        files.push_back(desktop_entry_of(data_folder, verb));
    for (auto const& verb : verbs)
        files.push_back(script_of(data_folder, verb));
    for (auto const& verb : verbs)
        files.push_back(nemo_action_of(data_folder, verb));
    files.push_back(service_menu_of(data_folder));
    return files;
}

std::unique_ptr<FileManagerVerbs> create_file_manager_verbs_in(fs::path data_folder)
{
    return std::make_unique<DataFolderVerbs>(std::move(data_folder));
}

std::unique_ptr<FileManagerVerbs> create_file_manager_verbs()
{
    return create_file_manager_verbs_in(user_data_folder());
}

} // namespace velmora
