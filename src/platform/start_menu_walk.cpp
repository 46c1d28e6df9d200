#include "platform/start_menu_walk.h"

#include "platform/folder_walk.h"
#include "platform/unicode.h"

namespace velmora {

namespace {

bool is_shortcut_extension(std::string_view extension)
{
    if (extension.size() != 3)
        return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(extension[0]) == 'l' && lower(extension[1]) == 'n' && lower(extension[2]) == 'k';
}

} // namespace

void walk_start_menu_dir(std::filesystem::path const& folder, std::vector<AppEntry>& entries)
{
    walk_folder_depth_first(folder, [&](std::filesystem::path const& path) {
        std::string const file_name = path.filename().string();
        auto const dot = file_name.rfind('.');
        // A name whose only dot is its first character (".lnk") has no extension.
        if (dot == std::string::npos || dot == 0 || !is_shortcut_extension(std::string_view(file_name).substr(dot + 1)))
            return;
        std::string name = file_name.substr(0, dot);
        if (!is_valid_utf8(name))
            return;
        entries.push_back({ std::move(name), lossy_utf8(path.string()) });
    });
}

std::filesystem::path start_menu_programs_folder(std::string const& base)
{
    return std::filesystem::path(base) / "Microsoft" / "Windows" / "Start Menu" / "Programs";
}

std::vector<AppEntry> collect_start_menu_apps(
    std::optional<std::string> const& program_data, std::optional<std::string> const& app_data)
{
    std::vector<AppEntry> entries;
    for (auto const* base : { &program_data, &app_data }) {
        if (*base && is_valid_utf8(**base))
            walk_start_menu_dir(start_menu_programs_folder(**base), entries);
    }
    return entries;
}

} // namespace velmora
