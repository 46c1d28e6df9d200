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

void append_utf8(std::string& out, char32_t code_point)
{
    if (code_point < 0x80) {
        out += char(code_point);
    } else if (code_point < 0x800) {
        out += char(0xC0 | (code_point >> 6));
        out += char(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += char(0xE0 | (code_point >> 12));
        out += char(0x80 | ((code_point >> 6) & 0x3F));
        out += char(0x80 | (code_point & 0x3F));
    } else {
        out += char(0xF0 | (code_point >> 18));
        out += char(0x80 | ((code_point >> 12) & 0x3F));
        out += char(0x80 | ((code_point >> 6) & 0x3F));
        out += char(0x80 | (code_point & 0x3F));
    }
}

// A name as the file system spells it, as UTF-8 with every invalid sequence replaced; valid tells
// whether there was none. Where names are bytes they are taken as UTF-8; where they are UTF-16
// (Windows), an unpaired surrogate is the invalid sequence. The library's own narrow conversion
// is not used: on Windows it goes through the ANSI code page and garbles every accented name.
template<typename Char>
std::string native_utf8(std::basic_string<Char> const& native, bool& valid)
{
    if constexpr (sizeof(Char) == 1) {
        std::string_view const bytes(reinterpret_cast<char const*>(native.data()), native.size());
        valid = is_valid_utf8(bytes);
        return valid ? std::string(bytes) : lossy_utf8(bytes);
    } else {
        valid = true;
        std::string out;
        out.reserve(native.size());
        for (std::size_t i = 0; i < native.size(); ++i) {
            char32_t unit = char32_t(native[i]) & 0xFFFF;
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < native.size()) {
                char32_t const low = char32_t(native[i + 1]) & 0xFFFF;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    ++i;
                    continue;
                }
            }
            if (unit >= 0xD800 && unit <= 0xDFFF) {
                valid = false;
                unit = 0xFFFD;
            }
            append_utf8(out, unit);
        }
        return out;
    }
}

} // namespace

void walk_start_menu_dir(std::filesystem::path const& folder, std::vector<AppEntry>& entries)
{
    walk_folder_depth_first(folder, [&](std::filesystem::path const& path) {
        bool valid = false;
        std::string const file_name = native_utf8(path.filename().native(), valid);
        auto const dot = file_name.rfind('.');
        // A name whose only dot is its first character (".lnk") has no extension.
        if (dot == std::string::npos || dot == 0 || !is_shortcut_extension(std::string_view(file_name).substr(dot + 1)))
            return;
        // An invalid sequence after the last dot would have spoilt the extension, so one here is
        // in the name, which is then not valid Unicode.
        if (!valid)
            return;
        entries.push_back({ file_name.substr(0, dot), native_utf8(path.native(), valid) });
    });
}

std::filesystem::path start_menu_programs_folder(std::string const& base)
{
    // The value is UTF-8: given as such, it names the same folder on every system.
    return std::filesystem::path(std::u8string(base.begin(), base.end())) / "Microsoft" / "Windows" / "Start Menu"
        / "Programs";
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
