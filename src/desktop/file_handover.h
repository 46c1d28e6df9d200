#pragma once

// A later start of the program, handed over by the single-instance guard: the running instance
// comes to the front and receives that start's file as "desktop:file-intent".

#include "desktop/show_main.h"
#include "platform/ipc.h"
#include "platform/result.h"

#include <optional>
#include <string>
#include <vector>

namespace velmora {

// Sends an event to every window; a failure is the caller's to drop.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual Result<void> emit(std::string const& event, OrderedJson const& payload) = 0;
};

inline constexpr char file_intent_event[] = "desktop:file-intent";

// The file of a later start, as the web UI receives it.
struct HandedOverFile {
    std::string path; // absolute
    std::string name; // final component, "archivo" when there is none
    std::string action; // "ask" when none was given
};

// The last "--file" and "--action" pairs of a later start's arguments (program path first). A
// relative path is taken against that start's working directory, not this process's. None when the
// path is missing, blank, or does not name a regular file.
std::optional<HandedOverFile> parse_handed_over_file(
    std::vector<std::string> const& arguments, std::string const& working_directory);

// {"path", "name", "action"} in this order.
OrderedJson to_ordered_json(HandedOverFile const& file);

// The single-instance guard's handler, on the event-loop thread: shows `main` (null when absent),
// then sends the file, if any, to every window.
void handle_second_instance(FrontableWindow* main, EventSink& events, std::vector<std::string> const& arguments,
    std::string const& working_directory);

} // namespace velmora
