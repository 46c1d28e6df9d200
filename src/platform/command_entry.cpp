#include "platform/command_entry.h"

#include "platform/acl.h"
#include "platform/bridge_envelope.h"
#include "platform/log.h"

#include <exception>

namespace velmora {

namespace {

constexpr std::string_view shell_prefix = "shell.";
constexpr char const* shell_version = "1.0.0";

Json position_json(PhysicalPosition position) { return Json { { "x", position.x }, { "y", position.y } }; }
Json size_json(PhysicalSize size) { return Json { { "width", size.width }, { "height", size.height } }; }

Json monitor_json(std::optional<MonitorInfo> const& monitor)
{
    if (!monitor)
        return nullptr;
    return Json {
        { "name", monitor->name ? Json(*monitor->name) : Json(nullptr) },
        { "size", size_json(monitor->size) },
        { "position", position_json(monitor->position) },
        { "workArea",
            { { "position", position_json(monitor->work_area_position) },
                { "size", size_json(monitor->work_area_size) } } },
        { "scaleFactor", monitor->scale_factor },
    };
}

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view detail)
{
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(detail);
}

// The value of one key of the call's JSON object, of the JSON type the predicate accepts.
Json const* argument(CommandCall& call, char const* key, bool (Json::*is_kind)() const noexcept, char const* kind)
{
    Json const* payload = call.payload.json();
    if (!payload || !payload->is_object()) {
        call.reply.failure(invalid_args_text(key, call.name, "command arguments must be a JSON object"));
        return nullptr;
    }
    auto it = payload->find(key);
    if (it == payload->end()) {
        call.reply.failure(invalid_args_text(key, call.name, "missing required key " + std::string(key)));
        return nullptr;
    }
    if (is_kind && !((*it).*is_kind)()) {
        call.reply.failure(invalid_args_text(key, call.name, std::string("expected ") + kind));
        return nullptr;
    }
    return &*it;
}

Json payload_or_null(CommandCall& call)
{
    Json const* payload = call.payload.json();
    if (!payload || !payload->is_object())
        return nullptr;
    auto it = payload->find("payload");
    return it == payload->end() ? Json(nullptr) : *it;
}

std::string unhandled(std::string_view name) { return "Command " + std::string(name) + " not found"; }

void reply_json(CommandCall& call, Json const& value) { call.reply.success(write_json(value)); }

void reply_result(CommandCall& call, Result<void> const& result)
{
    if (result)
        reply_json(call, nullptr);
    else
        call.reply.failure(result.error().text);
}

bool answer_app_operation(App& app, CommandCall& call, std::string_view op)
{
    auto const& product = app.context().product;
    if (op == "version")
        reply_json(call, product.version.to_string());
    else if (op == "name")
        reply_json(call, product.product_name);
    else if (op == "shell_version")
        reply_json(call, shell_version);
    else if (op == "identifier")
        reply_json(call, product.identifier);
    else
        return false;
    return true;
}

bool answer_event_operation(App& app, CommandCall& call, std::string_view op)
{
    if (op == "listen" || op == "unlisten") {
        // Every window receives every event; the page's own subscription list does the filtering.
        reply_json(call, nullptr);
        return true;
    }
    if (op == "emit" || op == "emit_to") {
        std::string target;
        if (op == "emit_to") {
            auto const* value = argument(call, "target", &Json::is_string, "a string");
            if (!value)
                return true;
            target = value->get<std::string>();
        }
        auto const* event = argument(call, "event", &Json::is_string, "a string");
        if (!event)
            return true;
        auto name = event->get<std::string>();
        if (!is_valid_event_name(name)) {
            call.reply.failure("nombre de evento no válido: " + name);
            return true;
        }
        if (is_host_event_name(name)) {
            call.reply.failure(host_event_refusal_text(name));
            return true;
        }
        if (op == "emit")
            app.emit(name, payload_or_null(call));
        else
            app.emit_to(target, name, payload_or_null(call));
        reply_json(call, nullptr);
        return true;
    }
    return false;
}

bool answer_window_operation(Window& window, CommandCall& call, std::string_view op)
{
    auto& native = window.native();
    if (op == "scale_factor")
        reply_json(call, native.scale_factor());
    else if (op == "inner_position")
        reply_json(call, position_json(native.inner_position()));
    else if (op == "outer_position")
        reply_json(call, position_json(native.outer_position()));
    else if (op == "inner_size")
        reply_json(call, size_json(native.inner_size()));
    else if (op == "outer_size")
        reply_json(call, size_json(native.outer_size()));
    else if (op == "is_fullscreen")
        reply_json(call, native.is_fullscreen());
    else if (op == "is_minimized")
        reply_json(call, native.is_minimized());
    else if (op == "is_maximized")
        reply_json(call, native.is_maximized());
    else if (op == "is_focused")
        reply_json(call, native.is_focused());
    else if (op == "is_visible")
        reply_json(call, native.is_visible());
    else if (op == "is_always_on_top")
        reply_json(call, native.is_always_on_top());
    else if (op == "title")
        reply_json(call, native.title());
    else if (op == "theme") {
        auto theme = native.theme();
        reply_json(call, theme ? Json(*theme == ThemeKind::dark ? "dark" : "light") : Json(nullptr));
    } else if (op == "current_monitor")
        reply_json(call, monitor_json(native.current_monitor()));
    else if (op == "primary_monitor")
        reply_json(call, monitor_json(native.primary_monitor()));
    else if (op == "available_monitors") {
        Json list = Json::array();
        for (auto const& monitor : native.available_monitors())
            list.push_back(monitor_json(monitor));
        reply_json(call, list);
    } else if (op == "monitor_from_point") {
        auto const* x = argument(call, "x", &Json::is_number, "a number");
        if (!x)
            return true;
        auto const* y = argument(call, "y", &Json::is_number, "a number");
        if (!y)
            return true;
        reply_json(call, monitor_json(native.monitor_from_point(x->get<double>(), y->get<double>())));
    } else if (op == "cursor_position")
        reply_json(call, position_json(native.cursor_position()));
    else if (op == "toggle_maximize") {
        native.toggle_maximize();
        reply_json(call, nullptr);
    } else if (op == "close") {
        native.request_close();
        reply_json(call, nullptr);
    } else if (op == "minimize") {
        native.minimize();
        reply_json(call, nullptr);
    } else if (op == "start_dragging")
        reply_result(call, native.start_dragging());
    else if (op == "set_decorations") {
        auto const* value = argument(call, "decorations", &Json::is_boolean, "a boolean");
        if (!value)
            return true;
        native.set_decorations(value->get<bool>());
        reply_json(call, nullptr);
    } else if (op == "set_ignore_cursor_events") {
        auto const* value = argument(call, "ignore", &Json::is_boolean, "a boolean");
        if (!value)
            return true;
        reply_result(call, native.set_ignore_cursor_events(value->get<bool>()));
    } else
        return false;
    return true;
}

} // namespace

void answer_shell_operation(App& app, CommandCall& call)
{
    std::string_view name = call.name;
    name.remove_prefix(shell_prefix.size());
    auto dot = name.find('.');
    auto service = name.substr(0, dot);
    auto op = dot == std::string_view::npos ? std::string_view {} : name.substr(dot + 1);

    bool answered = false;
    if (service == "app")
        answered = answer_app_operation(app, call, op);
    else if (service == "event")
        answered = answer_event_operation(app, call, op);
    else if (service == "window") {
        if (auto* window = app.window(call.window_label))
            answered = answer_window_operation(*window, call, op);
    }
    if (!answered && call.reply.pending())
        call.reply.failure(unhandled(call.name));
}

void handle_page_call(App& app, CommandCall call)
{
    // Nothing about the call is looked at before the window's grants: an unknown name, a forged
    // shell operation and a desktop command the window may not use all end here alike.
    if (!acl_allows(app.context().access.resolved, call.name, call.window_label)) {
        call.reply.failure(not_allowed_text(call.name));
        return;
    }
    try {
        if (call.name.starts_with(shell_prefix)) {
            answer_shell_operation(app, call);
            return;
        }
        auto handler = app.core().command_handler;
        if (!handler || !handler(app, call)) {
            if (call.reply.pending())
                call.reply.failure(unhandled(call.name));
        }
    } catch (std::exception const& error) {
        log(LogLevel::error, std::string("command ") + call.name + " failed: " + error.what());
        if (call.reply.pending())
            call.reply.failure(error.what());
    } catch (...) {
        if (call.reply.pending())
            call.reply.failure("error interno");
    }
}

} // namespace velmora
