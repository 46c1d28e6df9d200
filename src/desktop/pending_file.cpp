#include "desktop/pending_file.h"

#include "platform/text.h"

#include <filesystem>
#include <system_error>

namespace velmora {

namespace {

std::string final_component(std::string const& path)
{
    auto slash = path.find_last_of('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (last.empty() || last == "..")
        return "archivo";
    return last;
}

bool names_regular_file(std::string const& path, std::string const& base_folder)
{
    // The system would test only the part before a NUL, while the pages would get the whole text.
    if (path.find('\0') != std::string::npos)
        return false;
    std::filesystem::path full(path);
    if (full.is_relative()) {
        std::filesystem::path base(base_folder);
        if (!base.is_absolute())
            return false;
        full = base / full;
    }
    std::error_code error;
    // Follows links.
    return std::filesystem::is_regular_file(full, error) && !error;
}

} // namespace

OrderedJson file_intent_json(FileIntent const& intent)
{
    OrderedJson json = OrderedJson::object();
    json["path"] = intent.path;
    json["name"] = intent.name;
    json["action"] = intent.action;
    return json;
}

std::string serialize_file_intent(FileIntent const& intent) { return write_json(file_intent_json(intent)); }

std::optional<FileIntent> parse_pending_file(std::vector<std::string> const& arguments, std::string const& base_folder)
{
    std::optional<std::string> path;
    std::string action = "ask";
    std::size_t i = 0;
    // A flag always takes the next entry as its value, even one that looks like a flag; a later
    // pair replaces an earlier one; a flag in the last position has no value and is ignored.
    while (i < arguments.size()) {
        bool has_value = i + 1 < arguments.size();
        if (arguments[i] == "--action" && has_value) {
            action = arguments[i + 1];
            i += 2;
        } else if (arguments[i] == "--file" && has_value) {
            path = arguments[i + 1];
            i += 2;
        } else {
            i += 1;
        }
    }
    if (!path || trim_unicode_whitespace(*path).empty() || !names_regular_file(*path, base_folder))
        return std::nullopt;
    return FileIntent { *path, final_component(*path), std::move(action) };
}

} // namespace velmora
