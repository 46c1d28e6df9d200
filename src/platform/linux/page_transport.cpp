#if !defined(__linux__)
#    error "Linux only"
#endif

// The page bridge on WebKitGTK. Needs: libwebkit2gtk-4.1-dev (script message handlers with reply,
// 2.40 or newer). The page side is platform/page_bridge.js; calls and replies are the envelopes of
// platform/bridge_envelope.h.

#include "platform/linux/page_transport.h"

#include "platform/asset_server.h"
#include "platform/bridge_envelope.h"
#include "platform/command_entry.h"
#include "platform/file_drag.h"
#include "platform/linux/webkit_bridge_script.h"
#include "platform/linux/webkit_ptr.h"
#include "platform/log.h"
#include "platform/timed_grants.h"

namespace velmora {

namespace {

constexpr char const* handler_name = "velmora";

// One page's call waiting for its answer; released on the loop thread.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply))
        , m_context(JSC_CONTEXT(g_object_ref(context)))
    { }
    PendingReply(PendingReply const&) = delete;

    void send(std::string const& text)
    {
        GObjectPtr<JSCValue> value(jsc_value_new_string(m_context.get(), text.c_str()));
        webkit_script_message_reply_return_value(m_reply.get(), value.get());
    }

private:
    ScriptMessageReplyPtr m_reply;
    GObjectPtr<JSCContext> m_context;
};

struct TransportTarget {
    std::weak_ptr<AppCore> core;
    std::string label;
    WebKitWebView* view; // weak: cleared when the view goes
    TimedGrants grants { capture_grant_lifetime };
    AddressGrants navigations { top_navigation_lifetime };
};

constexpr char const* transport_key = "velmora-transport";

TransportTarget* transport_of(WebKitWebView* view)
{
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    auto* target
        = content ? static_cast<TransportTarget*>(g_object_get_data(G_OBJECT(content), transport_key)) : nullptr;
    return target && target->view == view ? target : nullptr;
}

gboolean on_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    auto* target = static_cast<TransportTarget*>(data);
    auto core = target->core.lock();
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
    auto refuse = [&](std::string const& text) { pending->send(write_reply_envelope(CommandResult::failure(text))); };

    if (!core || !target->view || !jsc_value_is_string(message)) {
        refuse(not_allowed_text(""));
        return TRUE;
    }
    GCharPtr raw(jsc_value_to_string(message));
    std::string_view text = raw ? raw.get() : "";
    if (is_capture_announcement(text, page_bridge_token())) {
        char const* uri = webkit_web_view_get_uri(target->view);
        if (uri && is_app_url(uri))
            target->grants.grant(TimedGrants::Clock::now());
        pending->send(write_reply_envelope(CommandResult::success("null")));
        return TRUE;
    }
    // The last track our top page was given is stopping. The engine grants a document's later
    // requests itself once it granted one; ending the capture now, while it still runs, is what
    // makes it ask the host again for the next one (once it has ended by itself, it is too late).
    if (is_capture_end(text, page_bridge_token())) {
        if (webkit_web_view_get_microphone_capture_state(target->view) != WEBKIT_MEDIA_CAPTURE_STATE_NONE)
            webkit_web_view_set_microphone_capture_state(target->view, WEBKIT_MEDIA_CAPTURE_STATE_NONE);
        pending->send(write_reply_envelope(CommandResult::success("null")));
        return TRUE;
    }
    if (auto address = navigation_report(text, page_bridge_token())) {
        // Only what our own top page loads in its own place: an address of ours, reported while it
        // shows a page of ours.
        char const* uri = webkit_web_view_get_uri(target->view);
        if (uri && is_app_url(uri) && is_app_url(*address))
            target->navigations.grant(*address, AddressGrants::Clock::now());
        pending->send(write_reply_envelope(CommandResult::success("null")));
        return TRUE;
    }
    auto parsed = parse_call_envelope(text, page_bridge_token());
    if (!parsed) {
        refuse(parsed.error().text);
        return TRUE;
    }
    // Only our own top-level page may call. The handler lives in a world that only our script in the
    // top frame runs in; the page's address is checked as well, should a call still be in flight
    // while the page is replaced.
    char const* uri = webkit_web_view_get_uri(target->view);
    if (!uri || !is_app_url(uri)) {
        refuse(not_allowed_text(parsed.value().name));
        return TRUE;
    }

    App app(core);
    Reply answer([app, pending](CommandResult result) mutable {
        auto text = write_reply_envelope(result);
        // The reply and its script context belong to the web engine's thread, and so does their last
        // release: a worker's answer hands its hold on them to the posted task. Kept here, it could
        // be the last one, dropped on the worker once the task had run.
        if (app.core().loop && !app.core().loop->on_loop_thread())
            app.post([pending = std::move(pending), text] { pending->send(text); });
        else
            pending->send(text);
    });
    handle_page_call(app,
        CommandCall {
            target->label, std::move(parsed.value().name), std::move(parsed.value().payload), std::move(answer) });
    return TRUE;
}

// One view's watch over drags from outside. It only listens: the web view's own handlers still run
// after these (each returns FALSE), request the dragged data and answer the drag source, and the
// text/uri-list they read passes by here as well.
struct DragWatch {
    DragWatch(std::weak_ptr<AppCore> core, std::string label)
        : core(std::move(core))
        , label(std::move(label))
    { }
    DragWatch(DragWatch const&) = delete;
    ~DragWatch()
    {
        if (leave_source)
            g_source_remove(leave_source);
    }

    void report(std::optional<FileDragEvent> const& event) const
    {
        if (!event)
            return;
        if (auto alive = core.lock())
            App(alive).emit_text_to(label, file_drag_event_name(event->kind), event->payload_json());
    }

    std::weak_ptr<AppCore> core;
    std::string label;
    FileDrag drag;
    GdkDragContext* context { nullptr }; // compared, never used: which drag `drag` follows
    guint leave_source { 0 };
};

PhysicalPosition drag_position(GtkWidget* widget, gint x, gint y)
{
    return physical_drag_position(x, y, gtk_widget_get_scale_factor(widget));
}

gboolean on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint, gpointer data)
{
    auto* watch = static_cast<DragWatch*>(data);
    if (!watch->drag.active() || watch->context != context) {
        watch->context = context;
        // A drag whose source widget is ours started in one of our pages.
        watch->drag.begin(gtk_drag_get_source_widget(context) ? DragOrigin::this_program : DragOrigin::outside);
    }
    watch->report(watch->drag.motion(drag_position(widget, x, y)));
    return FALSE;
}

void on_drag_leave(GtkWidget*, GdkDragContext* context, guint, gpointer data)
{
    auto* watch = static_cast<DragWatch*>(data);
    if (watch->context != context)
        return;
    watch->drag.leave();
    if (watch->leave_source)
        return;
    watch->leave_source = g_idle_add(
        [](gpointer data) -> gboolean {
            auto* watch = static_cast<DragWatch*>(data);
            watch->leave_source = 0;
            watch->report(watch->drag.settle_leave());
            return G_SOURCE_REMOVE;
        },
        watch);
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint, gpointer data)
{
    auto* watch = static_cast<DragWatch*>(data);
    if (watch->context == context)
        watch->report(watch->drag.drop(drag_position(widget, x, y)));
    return FALSE;
}

void on_drag_data_received(
    GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint, gpointer data)
{
    auto* watch = static_cast<DragWatch*>(data);
    if (watch->context != context || !selection)
        return;
    GCharPtr target(gdk_atom_name(gtk_selection_data_get_target(selection)));
    bool uri_list = target && std::string_view(target.get()) == "text/uri-list";
    gint length = gtk_selection_data_get_length(selection);
    guchar const* bytes = gtk_selection_data_get_data(selection);
    if (!uri_list || length < 0 || !bytes)
        return;
    watch->report(watch->drag.uri_list_received(
        std::string_view(reinterpret_cast<char const*>(bytes), static_cast<std::size_t>(length))));
}

} // namespace

void install_file_drag_reports(std::shared_ptr<AppCore> const& core, WebKitWebView* view, std::string const& label)
{
    auto* watch = new DragWatch(core, label);
    g_object_set_data_full(
        G_OBJECT(view), "velmora-drag-watch", watch, [](gpointer data) { delete static_cast<DragWatch*>(data); });
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), watch);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), watch);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), watch);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), watch);
}

std::string const& page_bridge_token() { return process_bridge_token(); }

void install_page_transport(std::shared_ptr<AppCore> const& core, WebKitUserContentManager* content,
    WebKitWebView* view, std::string const& label)
{
    using linux_backend::bridge_world_name;
    std::string pattern = std::string(app_origin) + "/*";
    char const* allow[] = { pattern.c_str(), nullptr };
    // The world first: whichever of the two runs second completes the hand-over of the port.
    std::string world = linux_backend::webkit_bridge_world_script(page_bridge_token());
    UserScriptPtr world_script(webkit_user_script_new_for_world(world.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, bridge_world_name, allow, nullptr));
    webkit_user_content_manager_add_script(content, world_script.get());
    std::string page = linux_backend::webkit_bridge_page_script(label);
    UserScriptPtr page_script(webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr));
    webkit_user_content_manager_add_script(content, page_script.get());

    auto* target = new TransportTarget { core, label, view, TimedGrants(capture_grant_lifetime) };
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&target->view));
    g_object_set_data_full(G_OBJECT(content), transport_key, target, [](gpointer data) {
        auto* target = static_cast<TransportTarget*>(data);
        if (target->view)
            g_object_remove_weak_pointer(G_OBJECT(target->view), reinterpret_cast<gpointer*>(&target->view));
        delete target;
    });
    // In the isolated world only: no page script and no frame has a handle on it, whatever it knows.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler_name, bridge_world_name);
    g_signal_connect(content, "script-message-with-reply-received::velmora", G_CALLBACK(on_call), target);
}

void move_page_transport(WebKitUserContentManager* content, WebKitWebView* view)
{
    auto* target = static_cast<TransportTarget*>(g_object_get_data(G_OBJECT(content), transport_key));
    if (!target)
        return;
    if (target->view)
        g_object_remove_weak_pointer(G_OBJECT(target->view), reinterpret_cast<gpointer*>(&target->view));
    target->view = view;
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&target->view));
}

bool take_capture_grant(WebKitWebView* view)
{
    auto* target = transport_of(view);
    return target && target->grants.take(TimedGrants::Clock::now());
}

void expect_top_navigation(WebKitWebView* view, std::string_view uri)
{
    if (auto* target = transport_of(view))
        target->navigations.grant(uri, AddressGrants::Clock::now());
}

bool take_top_navigation(WebKitWebView* view, std::string_view uri)
{
    auto* target = transport_of(view);
    return target && target->navigations.take(uri, AddressGrants::Clock::now());
}

} // namespace velmora
