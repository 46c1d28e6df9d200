#if !defined(__linux__)
#    error "Linux only"
#endif

// The page bridge on WebKitGTK. Needs: libwebkit2gtk-4.1-dev (script message handlers with reply,
// 2.40 or newer). The page side is webkit_bridge.js; calls and replies are the envelopes of
// platform/bridge_envelope.h.

#include "platform/linux/page_transport.h"

#include "platform/asset_server.h"
#include "platform/bridge_envelope.h"
#include "platform/command_entry.h"
#include "platform/linux/webkit_bridge_script.h"
#include "platform/log.h"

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
    ~PendingReply()
    {
        webkit_script_message_reply_unref(m_reply);
        g_object_unref(m_context);
    }

    void send(std::string const& text)
    {
        JSCValue* value = jsc_value_new_string(m_context, text.c_str());
        webkit_script_message_reply_return_value(m_reply, value);
        g_object_unref(value);
    }

private:
    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
};

struct TransportTarget {
    std::weak_ptr<AppCore> core;
    std::string label;
    WebKitWebView* view; // weak: cleared when the view goes
};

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
    gchar* raw = jsc_value_to_string(message);
    auto parsed = parse_call_envelope(raw ? raw : "", page_bridge_token());
    g_free(raw);
    if (!parsed) {
        refuse(parsed.error().text);
        return TRUE;
    }
    // Only our own top-level page may call; the message handler is visible to every frame.
    char const* uri = webkit_web_view_get_uri(target->view);
    if (!uri || !is_app_url(uri)) {
        refuse(not_allowed_text(parsed.value().name));
        return TRUE;
    }

    App app(core);
    Reply answer([app, pending](CommandResult result) {
        auto text = write_reply_envelope(result);
        if (app.core().loop && !app.core().loop->on_loop_thread())
            app.post([pending, text] { pending->send(text); });
        else
            pending->send(text);
    });
    handle_page_call(app,
        CommandCall {
            target->label, std::move(parsed.value().name), std::move(parsed.value().payload), std::move(answer) });
    return TRUE;
}

} // namespace

std::string const& page_bridge_token()
{
    // Without a token no call can match, so a failed random source leaves the bridge closed.
    static std::string const token = [] {
        auto made = make_bridge_token();
        if (!made) {
            log(LogLevel::error, made.error().text);
            return std::string();
        }
        return std::move(made.value());
    }();
    return token;
}

void install_page_transport(std::shared_ptr<AppCore> const& core, WebKitUserContentManager* content,
    WebKitWebView* view, std::string const& label)
{
    std::string source = linux_backend::webkit_bridge_script(label, page_bridge_token());
    std::string pattern = std::string(app_origin) + "/*";
    char const* allow[] = { pattern.c_str(), nullptr };
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    auto* target = new TransportTarget { core, label, view };
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&target->view));
    g_object_set_data_full(G_OBJECT(content), "velmora-transport", target, [](gpointer data) {
        auto* target = static_cast<TransportTarget*>(data);
        if (target->view)
            g_object_remove_weak_pointer(G_OBJECT(target->view), reinterpret_cast<gpointer*>(&target->view));
        delete target;
    });
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler_name, nullptr);
    g_signal_connect(content, "script-message-with-reply-received::velmora", G_CALLBACK(on_call), target);
}

} // namespace velmora
