#pragma once

// A later start of the program, handed over by the single-instance guard: the running instance
// comes to the front and receives that start's file as "desktop:file-intent".

#include "desktop/show_main.h"
#include "platform/json.h"
#include "platform/result.h"

#include <string>
#include <vector>

namespace velmora {

// Sends an event to every window; a failure is the caller's to drop.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual Result<void> emit(std::string const& event, OrderedJson const& payload) = 0;
};

// The single-instance guard's handler, on the event-loop thread: shows `main` (null when absent),
// then sends the file of that start's arguments, if they name one, to every window. A relative path
// is found in the later start's working directory and sent made absolute against it.
void handle_second_instance(FrontableWindow* main, EventSink& events, std::vector<std::string> const& arguments,
    std::string const& working_directory);

} // namespace velmora
