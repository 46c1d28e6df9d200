#include "platform/log.h"

#include <mutex>
#include <utility>

namespace velmora {

namespace {

std::mutex& sink_mutex()
{
    static std::mutex mutex;
    return mutex;
}

LogSink& current_sink()
{
    static LogSink sink;
    return sink;
}

} // namespace

LogSink set_log_sink(LogSink sink)
{
    std::lock_guard lock(sink_mutex());
    return std::exchange(current_sink(), std::move(sink));
}

void log(LogLevel level, std::string_view message, std::source_location where)
{
    std::lock_guard lock(sink_mutex());
    auto& sink = current_sink();
    if (!sink)
        return;
    sink(LogRecord { level, log_target, message, where.file_name(), static_cast<unsigned>(where.line()) });
}

std::string_view log_level_name(LogLevel level)
{
    switch (level) {
    case LogLevel::error:
        return "ERROR";
    case LogLevel::warn:
        return "WARN";
    case LogLevel::info:
        return "INFO";
    case LogLevel::debug:
        return "DEBUG";
    case LogLevel::trace:
        return "TRACE";
    }
    return "";
}

} // namespace velmora
