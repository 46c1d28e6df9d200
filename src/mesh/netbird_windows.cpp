/*
 * Holds the Windows side of finding the client, judging its service and preparing its set-up. The
 * client is copied from the program folder to a machine folder, and the copy's path is what the
 * service's registry entry is compared with. The set-up script and the PowerShell arguments are
 * only built as text here; running them is left to the caller.
 */
#include "mesh/netbird_windows.h"

#include "mesh/text_match.h"

#include <system_error>

namespace velmora {

namespace {

// UTF-16LE as stored in the registry, with unpaired surrogates replaced.
std::string registry_text(std::vector<std::uint8_t> const& data)
{
    std::string text;
    // An odd trailing byte is dropped, which keeps the two-byte reads in bounds.
    std::size_t const units = data.size() / 2;
    auto unit = [&](std::size_t i) { return static_cast<char32_t>(data[2 * i] | (data[2 * i + 1] << 8)); };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t const first = unit(i);
        if (first >= 0xD800 && first <= 0xDBFF && i + 1 < units) {
            char32_t const second = unit(i + 1);
            if (second >= 0xDC00 && second <= 0xDFFF) {
                // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step then
                // skips the second unit.
                append_utf8(text, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
                ++i;
                continue;
            }
        }
        // Only the unpaired unit is replaced; the one after it is decoded in its own turn.
        append_utf8(text, first >= 0xD800 && first <= 0xDFFF ? char32_t(0xFFFD) : first);
    }
    return text;
}

std::optional<std::uint32_t> registry_number(RegistryValue const& value)
{
    // Data of another length gives no number, so the byte reads below stay in bounds.
    if (value.data.size() != 4)
        return std::nullopt;
    auto const& d = value.data;
    if (value.type == RegistryType::dword)
        return std::uint32_t(d[0]) | std::uint32_t(d[1]) << 8 | std::uint32_t(d[2]) << 16 | std::uint32_t(d[3]) << 24;
    if (value.type == RegistryType::dword_big_endian)
        return std::uint32_t(d[3]) | std::uint32_t(d[2]) << 8 | std::uint32_t(d[1]) << 16 | std::uint32_t(d[0]) << 24;
    return std::nullopt;
}

bool is_text(RegistryType type)
{
    return type == RegistryType::string || type == RegistryType::expand_string || type == RegistryType::multi_string;
}

} // namespace

std::string windows_copy_folder(std::optional<std::string> const& program_data)
{
    return program_data.value_or("C:\\ProgramData") + "\\Velmora\\netbird";
}

std::string locate_with_machine_copy(
    std::filesystem::path const& program_folder, std::filesystem::path const& copy_folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Without a bundled client the bare command name is returned, a value that
    // windows_service_runs_client recognises.
    if (program_folder.empty())
        return "netbird";
    auto const source = program_folder / "netbird.exe";
    if (!fs::exists(source, error))
        return "netbird";

    fs::create_directories(copy_folder, error);
    if (error)
        return source.string();

    auto const target = copy_folder / "netbird.exe";
    bool const target_exists = fs::exists(target, error);
    bool up_to_date = false;
    if (target_exists) {
        std::error_code size_error;
        auto const source_size = fs::file_size(source, size_error);
        auto const target_size = size_error ? 0 : fs::file_size(target, size_error);
        // Equal size is the whole test for an up-to-date copy. If either size cannot be read, the
        // copy is made again.
        up_to_date = !size_error && source_size == target_size;
    }
    if (!up_to_date) {
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
        // A failed refresh still leaves a usable copy when a file was there, whatever its size.
        if (error && !fs::is_regular_file(target, error))
            return source.string();
    }

    // The library is copied on every call, even beside an up-to-date client. A failure here does
    // not change the returned path.
    auto const wintun = program_folder / "wintun.dll";
    if (fs::exists(wintun, error))
        fs::copy_file(wintun, copy_folder / "wintun.dll", fs::copy_options::overwrite_existing, error);

    return target.string();
}

bool windows_service_runs_client(std::string_view client, NetbirdServiceKey const& key)
{
    // With a bare name there is no path to compare, and with an unopened key nothing to read; both
    // answer true, so no set-up is prompted by this check.
    if (client == "netbird" || !key.opened)
        return true;
    std::string image_path;
    if (key.image_path && is_text(key.image_path->type))
        image_path = registry_text(key.image_path->data);
    // A search within the lower-cased value ignores case and accepts quotes or arguments around
    // the path. A missing or non-text value stays empty and so does not name the client's path.
    bool const names_client = unicode_lower(image_path).find(unicode_lower(client)) != std::string::npos;
    // A start value that is missing or unreadable does not equal 4 and so does not count as
    // disabled.
    bool const disabled = key.start && registry_number(*key.start) == 4u;
    return names_client && !disabled;
}

std::string windows_setup_script(std::string_view client)
{
    // The quotes keep a path with spaces together as one command.
    std::string const quoted = "\"" + std::string(client) + "\"";
    // The order matters: the old service is stopped and given 3 s before it is removed, and the
    // new one must be installed before it can start.
    return "@echo off\r\n"
           "sc stop netbird\r\n"
           "timeout /t 3 /nobreak > nul\r\n"
        + quoted + " service uninstall\r\n" + quoted + " service install\r\n" + quoted + " service start\r\n";
}

std::vector<std::string> windows_elevation_arguments(std::string_view script_path)
{
    // PowerShell also ends a single-quoted string at the typographic single quotes U+2018 to U+201B
    // (as in a user folder "O’Brien"), so those are doubled like the plain one.
    std::string quoted;
    for (std::size_t i = 0; i < script_path.size(); ++i) {
        // These quotes take three bytes in UTF-8, E2 80 98 to E2 80 9B, so three are examined
        // together. Near the end the piece is shorter, and the size test comes before the
        // indexing.
        auto const typographic = script_path.substr(i, 3);
        if (typographic.size() == 3 && typographic[0] == '\xE2' && typographic[1] == '\x80'
            && static_cast<unsigned char>(typographic[2]) >= 0x98
            && static_cast<unsigned char>(typographic[2]) <= 0x9B) {
            quoted.append(typographic).append(typographic);
            i += 2;
            continue;
        }
        quoted.push_back(script_path[i]);
        if (script_path[i] == '\'')
            quoted.push_back('\'');
    }
    // The doubled quotes keep the whole path inside one PowerShell string, and -Wait holds
    // PowerShell until the elevated script has ended.
    return { "-NoProfile", "-Command",
        "Start-Process -FilePath '" + quoted + "' -Verb RunAs -Wait -WindowStyle Hidden" };
}

} // namespace velmora
