#include "desktop/file_handover.h"

#include "desktop/utf8_text.h"

#include <filesystem>
#include <system_error>

namespace velmora {

namespace {

std::string name_of(std::filesystem::path const& path)
{
    auto name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        return "archivo";
    return name;
}

} // namespace

std::optional<HandedOverFile> parse_handed_over_file(
    std::vector<std::string> const& arguments, std::string const& working_directory)
{
    std::optional<std::string> given_path;
    std::string action = "ask";
    // A flag always takes the next entry as its value, even one that looks like a flag; a later
    // pair replaces an earlier one; a flag in the last position has no value and is ignored.
    for (std::size_t i = 0; i < arguments.size();) {
        if (i + 1 < arguments.size() && arguments[i] == "--action") {
            action = arguments[i + 1];
            i += 2;
        } else if (i + 1 < arguments.size() && arguments[i] == "--file") {
            given_path = arguments[i + 1];
            i += 2;
        } else {
            ++i;
        }
    }
    if (!given_path || is_blank(*given_path))
        return std::nullopt;
    // The system would test only the part before a NUL, while the page would get the whole text.
    if (given_path->find('\0') != std::string::npos)
        return std::nullopt;

    std::filesystem::path path(*given_path);
    if (path.is_relative()) {
        std::filesystem::path base(working_directory);
        // Without the start's own folder a relative path names nothing we could find.
        if (!base.is_absolute())
            return std::nullopt;
        path = base / path;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || error)
        return std::nullopt;
    return HandedOverFile { path.string(), name_of(path), std::move(action) };
}

OrderedJson to_ordered_json(HandedOverFile const& file)
{
    OrderedJson json = OrderedJson::object();
    json["path"] = file.path;
    json["name"] = file.name;
    json["action"] = file.action;
    return json;
}

void handle_second_instance(FrontableWindow* main, EventSink& events, std::vector<std::string> const& arguments,
    std::string const& working_directory)
{
    show_main_window(main);
    if (auto file = parse_handed_over_file(arguments, working_directory))
        (void)events.emit(file_intent_event, to_ordered_json(*file));
}

} // namespace velmora
