#include "desktop/file_handover.h"

#include "desktop/desktop_events.h"
#include "desktop/pending_file.h"

#include <filesystem>

namespace velmora {

void handle_second_instance(FrontableWindow* main, EventSink& events, std::vector<std::string> const& arguments,
    std::string const& working_directory)
{
    show_main_window(main);
    auto intent = parse_pending_file(arguments, working_directory);
    if (!intent)
        return;
    // The pages run in this process, whose folder is not the later start's: a relative path would
    // name another file for them, or none.
    std::filesystem::path path(intent->path);
    if (path.is_relative())
        intent->path = (std::filesystem::path(working_directory) / path).string();
    (void)events.emit(std::string(desktop_event::file_intent), file_intent_json(*intent));
}

} // namespace velmora
