/*
 * Maps command names to records that say which arguments a command takes and how it is run. The
 * command template builds a record from an argument struct and a body, so the table and its index
 * by name length are computed at compile time. find_command looks a name up through that index.
 * The record found leads either to run_command, which decodes and runs on the spot, or to a detach
 * function, which returns a task for a worker.
 */
#include "desktop/command_table.h"

#include "desktop/command_args.h"
#include "desktop/command_bodies.h"
#include "desktop/desktop_state.h"
#include "desktop/policy_state.h"

#include <array>
#include <cstdint>

namespace velmora {

namespace {

// A plain function pointer, so that it can be a template argument and each command gets its own
// run_command instance.
template<typename Args>
using Body = void (*)(CommandContext& context, Args args, Reply& reply);

// Decodes, then runs the body; a command without a body yet answers that it is not available.
template<typename Args, Body<Args> body = nullptr>
void run_command(CommandContext& context, CommandCall& call)
{
    // Decoding comes first, so bad arguments are reported even for a command without a body.
    auto args = decode_arguments<Args>(call.payload, call.name);
    if (!args) {
        call.reply.failure(args.error().text);
        return;
    }
    // Decided at compile time, so an instance without a body contains no call through a null
    // pointer.
    if constexpr (body == nullptr) {
        (void)context;
        call.reply.failure(not_available_text(call.name));
    } else {
        body(context, std::move(args).value(), call.reply);
    }
}

// The download behind it can take minutes, so the call goes to a worker of the pool whole, and the
// event loop is answered "handled" at once.
Task detach_stage_open_with_system(CommandContext& context, CommandCall& call)
{
    // Captures the call by move and the services factory by copy, but nothing of the context,
    // which is valid only during dispatch. mutable is needed because the task moves and answers
    // what it holds. The factory itself runs on the worker, once the arguments have decoded.
    return [call = std::move(call), media_downloads = context.desktop->media_downloads]() mutable {
        try {
            auto args = decode_arguments<StageOpenWithSystemArgs>(call.payload, call.name);
            if (!args) {
                call.reply.failure(args.error().text);
                return;
            }
            bodies::stage_open_with_system(std::move(args).value(), media_downloads(), call.reply);
        } catch (...) {
            // The reply lives inside this task, so an exception has to be turned into an answer
            // here.
            answer_exception(call.reply, call.name, std::current_exception());
        }
    };
}

// The web UI sends its whole policy each time; it replaces the old one only once every key decoded.
void set_policy(CommandContext& context, ClientPolicy policy, Reply& reply)
{
    context.policy.replace(std::move(policy));
    reply.success("null");
}

template<typename Args, Body<Args> body = nullptr>
constexpr CommandRecord command(std::string_view name)
{
    // The last two values are the direct and the detached way to run; this fills the first and
    // leaves the second null. The stage_open_with_system record does the reverse.
    return { name, argument_specs<Args>, &run_command<Args, body>, nullptr };
}

// Lookup does not depend on the order of the entries. The size must match the list: more than 35
// entries do not compile, and fewer leave a record with an empty name, which names_within_bounds
// rejects.
constexpr std::array<CommandRecord, 35> records { {
    command<NoArgs, &bodies::capture_screen>("desktop_capture_screen"),
    command<NoArgs, &bodies::get_autostart>("desktop_get_autostart"),
    command<NoArgs, &bodies::is_context_menu_registered>("desktop_is_context_menu_registered"),
    command<NoArgs, &bodies::list_apps>("desktop_list_apps"),
    command<DesktopOpenAppArgs, &bodies::open_app>("desktop_open_app"),
    command<DesktopOpenExternalArgs, &bodies::open_external>("desktop_open_external"),
    command<DesktopOpenUrlArgs, &bodies::open_url>("desktop_open_url"),
    command<DesktopPasteTextArgs, &bodies::paste_text>("desktop_paste_text"),
    command<NoArgs, &bodies::read_clipboard>("desktop_read_clipboard"),
    command<DesktopReadFileBase64Args, &bodies::read_file_base64>("desktop_read_file_base64"),
    command<DesktopReadTextFileArgs, &bodies::read_text_file>("desktop_read_text_file"),
    command<DesktopReadUploadBase64Args, &bodies::read_upload_base64>("desktop_read_upload_base64"),
    command<NoArgs, &bodies::register_context_menu>("desktop_register_context_menu"),
    command<DesktopSetAutostartArgs, &bodies::set_autostart>("desktop_set_autostart"),
    command<ClientPolicy, &set_policy>("desktop_set_policy"),
    command<DesktopSetTitlebarThemeArgs, &bodies::set_titlebar_theme>("desktop_set_titlebar_theme"),
    command<DesktopSetTrayIconArgs, &bodies::set_tray_icon>("desktop_set_tray_icon"),
    command<NoArgs, &bodies::show_main>("desktop_show_main"),
    command<NoArgs, &bodies::take_pending_file>("desktop_take_pending_file"),
    command<NoArgs, &bodies::toggle_fullscreen>("desktop_toggle_fullscreen"),
    command<NoArgs, &bodies::unregister_context_menu>("desktop_unregister_context_menu"),
    command<DesktopWriteClipboardArgs, &bodies::write_clipboard>("desktop_write_clipboard"),
    command<NoArgs, &bodies::mesh_down>("mesh_down"),
    command<NoArgs, &bodies::mesh_reconnect>("mesh_reconnect"),
    command<NoArgs, &bodies::mesh_status>("mesh_status"),
    command<MeshUpArgs, &bodies::mesh_up>("mesh_up"),
    command<NoArgs, &bodies::reposition_island>("reposition_island"),
    command<NoArgs, &bodies::session_clear>("session_clear"),
    command<NoArgs, &bodies::session_load>("session_load"),
    command<SessionStoreArgs, &bodies::session_store>("session_store"),
    command<NoArgs, &bodies::stage_focus>("stage_focus"),
    command<NoArgs, &bodies::stage_hide>("stage_hide"),
    { "stage_open_with_system", argument_specs<StageOpenWithSystemArgs>, nullptr, &detach_stage_open_with_system },
    command<StageSetAnchoredArgs, &bodies::stage_set_anchored>("stage_set_anchored"),
    command<StageShowArgs, &bodies::stage_show>("stage_show"),
} };

// The ends of the present names: mesh_up has 7 characters, desktop_is_context_menu_registered has
// 34. A name outside them needs these bounds changed.
constexpr std::size_t shortest_name = 7;
constexpr std::size_t longest_name = 34;

// The records' positions grouped by name length, so a lookup compares only names of its length.
struct LengthIndex {
    // One byte per entry is enough as long as the table holds no more than 255 records.
    std::array<std::uint8_t, records.size()> positions {};
    // One slot more than the 28 possible lengths, so that the last bucket has an end too.
    std::array<std::uint8_t, longest_name - shortest_name + 2> starts {}; // bucket L: [starts[L], starts[L + 1])
};

constexpr LengthIndex build_length_index()
{
    LengthIndex index;
    std::array<std::uint8_t, longest_name - shortest_name + 1> counts {};
    for (auto const& record : records)
        ++counts[record.name.size() - shortest_name];
    // A running total. With one name of length 7, none of 8 and one of 9, starts begins 0, 1, 1,
    // 2; equal neighbours mark an empty bucket.
    for (std::size_t i = 0; i < counts.size(); ++i)
        index.starts[i + 1] = static_cast<std::uint8_t>(index.starts[i] + counts[i]);
    std::array<std::uint8_t, longest_name - shortest_name + 1> filled {};
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto bucket = records[i].name.size() - shortest_name;
        // filled counts the slots already used in a bucket, which keeps table order inside it.
        // stage_hide and stage_show have length 10, so they go to bucket 3, where slots 2 and 3
        // receive their positions 31 and 34.
        index.positions[index.starts[bucket] + filled[bucket]++] = static_cast<std::uint8_t>(i);
    }
    return index;
}

constexpr bool names_within_bounds()
{
    for (auto const& record : records) {
        if (record.name.size() < shortest_name || record.name.size() > longest_name)
            return false;
    }
    return true;
}
// Protects the index arithmetic: a shorter name would make the subtraction wrap around, and a
// longer one would count past the last bucket.
static_assert(names_within_bounds());

constexpr LengthIndex length_index = build_length_index();

} // namespace

std::span<CommandRecord const> command_table() { return records; }

// Returns a pointer into the static table, valid for the whole run of the program, or null for an
// unknown name.
CommandRecord const* find_command(std::string_view name)
{
    // Must come before the subtraction: a name of 6 characters would wrap to a huge bucket, and
    // one of 35 would read starts[29], past its end.
    if (name.size() < shortest_name || name.size() > longest_name)
        return nullptr;
    auto bucket = name.size() - shortest_name;
    // For "stage_show" the bucket is 3 and the loop covers slots 2 and 3, so two comparisons
    // settle it.
    for (auto i = length_index.starts[bucket]; i < length_index.starts[bucket + 1]; ++i) {
        auto const& record = records[length_index.positions[i]];
        if (record.name == name)
            return &record;
    }
    return nullptr;
}

void answer_exception(Reply& reply, std::string_view command, std::exception_ptr error)
{
    // A body may have answered before it threw; the exception then adds no second answer.
    if (!reply.pending())
        return;
    std::string text = "error interno en " + std::string(command);
    try {
        // Rethrowing gives access to the message inside the pointer, which must not be null. A
        // std::exception from mesh_up yields "error interno en mesh_up: " and its text; any other
        // type leaves the text without a detail.
        std::rethrow_exception(std::move(error));
    } catch (std::exception const& exception) {
        text.append(": ").append(exception.what());
    } catch (...) { }
    reply.failure(std::move(text));
}

std::string not_available_text(std::string_view command) { return std::string(command) + " aún no está disponible"; }

} // namespace velmora
