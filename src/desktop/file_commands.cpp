#include "desktop/file_commands.h"

#include <memory>
#include <new>
#include <utility>

#include "desktop/text_utils.h"
#include "platform/base64.h"
#include "platform/file_read.h"

namespace velmora {

namespace {

constexpr char const* out_of_memory_text = "No hay memoria suficiente para leer el archivo.";

void run_and_reply(TaskRunner const& run, Reply reply, std::function<CommandResult()> work)
{
    // The reply travels inside a shared holder because std::function needs a copyable task; it is
    // still answered once, and answers a failure itself if the task is dropped unrun.
    auto holder = std::make_shared<Reply>(std::move(reply));
    run([holder, work = std::move(work)] {
        try {
            holder->send(work());
        } catch (std::bad_alloc const&) {
            holder->send(CommandResult::failure(out_of_memory_text));
        }
    });
}

} // namespace

CommandResult read_text_file_result(std::string const& path)
{
    auto read = read_file_bounded(path, text_file_limit);
    if (!read)
        return CommandResult::failure(read.error().text);
    if (read.value().too_large)
        return CommandResult::failure(text_file_too_large);
    std::string& bytes = read.value().bytes;
    if (!is_valid_utf8(bytes))
        return CommandResult::failure(text_file_binary);
    return CommandResult::success(write_json(Json(std::move(bytes))));
}

CommandResult read_file_base64_result(std::string const& path, std::uint64_t limit, char const* too_large_text)
{
    // Encoded as it is read: only the Base64 text (and one piece of the file) is ever held.
    Base64JsonBuilder json;
    auto const reserve = [&json](std::uint64_t size) { json.reserve_for(std::size_t(size)); };
    auto const add = [&json](std::string_view piece) { json.add(piece); };
    auto too_large = read_file_in_pieces(path, limit, reserve, add);
    if (!too_large)
        return CommandResult::failure(too_large.error().text);
    if (too_large.value())
        return CommandResult::failure(too_large_text);
    return CommandResult::success(std::move(json).finish());
}

void desktop_read_text_file(std::string path, Reply reply, TaskRunner const& run)
{
    run_and_reply(run, std::move(reply), [path = std::move(path)] { return read_text_file_result(path); });
}

void desktop_read_file_base64(std::string path, Reply reply, TaskRunner const& run)
{
    run_and_reply(run, std::move(reply),
        [path = std::move(path)] { return read_file_base64_result(path, image_file_limit, image_file_too_large); });
}

void desktop_read_upload_base64(std::string path, Reply reply, TaskRunner const& run)
{
    run_and_reply(run, std::move(reply),
        [path = std::move(path)] { return read_file_base64_result(path, upload_file_limit, upload_file_too_large); });
}

} // namespace velmora
