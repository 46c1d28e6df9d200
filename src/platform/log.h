#pragma once

// The host's diagnostics: records with a level, the target "app_lib" and the source position. No
// sink is installed by default, so records go nowhere; a test (or a debugging session) installs one.

#include <functional>
#include <source_location>
#include <string_view>

namespace velmora {

enum class LogLevel { error, warn, info, debug, trace };

inline constexpr std::string_view log_target = "app_lib";

struct LogRecord {
    LogLevel level;
    std::string_view target;
    std::string_view message;
    std::string_view file;
    unsigned line;
};

using LogSink = std::function<void(LogRecord const&)>;

// Any thread. Replaces the sink; an empty one removes it. Returns the previous sink.
LogSink set_log_sink(LogSink sink);

// Any thread. Records are handed to the sink one at a time, never concurrently.
void log(LogLevel level, std::string_view message, std::source_location where = std::source_location::current());

inline void log_warn(std::string_view message, std::source_location where = std::source_location::current())
{
    log(LogLevel::warn, message, where);
}

inline void log_debug(std::string_view message, std::source_location where = std::source_location::current())
{
    log(LogLevel::debug, message, where);
}

std::string_view log_level_name(LogLevel level);

} // namespace velmora
