#if !defined(__linux__)
#    error "Linux only"
#endif

// The page bridge on WebKitGTK. Needs: libwebkit2gtk-4.1-dev (script message handlers with reply,
// 2.40 or newer). A call is the JSON text {"token","name","payload"} (or "bytes" in Base64 instead
// of "payload" for raw bytes); the reply is {"ok":true,"value":...} or {"ok":false,"error":"..."}
// and the injected script rejects with the error text itself.

#include "platform/linux/page_transport.h"

#include "platform/asset_server.h"
#include "platform/command_entry.h"
#include "platform/text.h"

#include <array>
#include <cstdio>
#include <sys/random.h>

namespace velmora {

namespace {

constexpr char const* handler_name = "velmora";

constexpr char const* bridge_script_template = R"JS((() => {
  const token = @TOKEN@;
  const label = @LABEL@;
  const handler = window.webkit.messageHandlers.velmora;
  const toBase64 = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  const invoke = (name, args) => {
    const message = { token, name: String(name) };
    if (args instanceof ArrayBuffer) message.bytes = toBase64(new Uint8Array(args));
    else if (ArrayBuffer.isView(args))
      message.bytes = toBase64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
    else message.payload = args === undefined ? {} : args;
    let text;
    try {
      text = JSON.stringify(message);
    } catch (error) {
      return Promise.reject(String(error));
    }
    return handler.postMessage(text).then((reply) => {
      const envelope = JSON.parse(reply);
      if (envelope.ok) return envelope.value;
      throw envelope.error;
    });
  };
  const listeners = new Set();
  const events = {
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  Object.defineProperty(events, "deliver", {
    value(name, payload) {
      for (const listener of [...listeners]) {
        try {
          listener(name, payload);
        } catch (error) {
          console.error(error);
        }
      }
    },
  });
  const fixed = { configurable: false, enumerable: false, writable: false };
  Object.defineProperty(window, "__VELMORA_BRIDGE__", { ...fixed, value: Object.freeze({ label, invoke }) });
  Object.defineProperty(window, "__VELMORA_EVENTS__", { ...fixed, value: Object.freeze(events) });
})();)JS";

std::string make_token()
{
    std::array<unsigned char, 32> bytes {};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        auto got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got > 0)
            filled += static_cast<std::size_t>(got);
    }
    std::string token;
    char hex[3];
    for (auto byte : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        token += hex;
    }
    return token;
}

bool same_token(std::string_view presented, std::string_view expected)
{
    if (presented.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(presented[i] ^ expected[i]);
    return difference == 0;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string envelope(CommandResult const& result)
{
    if (result.ok)
        return "{\"ok\":true,\"value\":" + (result.text.empty() ? std::string("null") : result.text) + "}";
    return write_json(Json { { "ok", false }, { "error", result.text } });
}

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

struct ParsedCall {
    std::string name;
    Payload payload;
};

// The call, or the refusal text: a message without the token is refused like an ungranted name.
Result<ParsedCall> parse_call(std::string const& text)
{
    Json message = Json::parse(utf8_lossy(text), nullptr, false);
    std::string name;
    if (message.is_object()) {
        auto found = message.find("name");
        if (found != message.end() && found->is_string())
            name = found->get<std::string>();
    }
    std::string refusal = "Command " + name + " not allowed by ACL";
    if (!message.is_object())
        return make_error(refusal);
    auto token = message.find("token");
    if (token == message.end() || !token->is_string() || !same_token(token->get<std::string>(), page_bridge_token()))
        return make_error(refusal);
    if (auto bytes = message.find("bytes"); bytes != message.end()) {
        if (!bytes->is_string())
            return make_error("los bytes de la llamada no son Base64");
        gsize size = 0;
        guchar* decoded = g_base64_decode(bytes->get<std::string>().c_str(), &size);
        std::vector<std::uint8_t> data(decoded, decoded + size);
        g_free(decoded);
        return ParsedCall { name, Payload { std::move(data) } };
    }
    auto payload = message.find("payload");
    return ParsedCall { name, Payload { payload == message.end() ? Json(nullptr) : *payload } };
}

gboolean on_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    auto* target = static_cast<TransportTarget*>(data);
    auto core = target->core.lock();
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
    auto refuse = [&](std::string const& text) { pending->send(envelope(CommandResult::failure(text))); };

    if (!core || !target->view || !jsc_value_is_string(message)) {
        refuse("Command  not allowed by ACL");
        return TRUE;
    }
    gchar* raw = jsc_value_to_string(message);
    auto parsed = parse_call(raw ? raw : "");
    g_free(raw);
    if (!parsed) {
        refuse(parsed.error().text);
        return TRUE;
    }
    // Only our own top-level page may call; the message handler is visible to every frame.
    char const* uri = webkit_web_view_get_uri(target->view);
    if (!uri || !is_app_url(uri)) {
        refuse("Command " + parsed.value().name + " not allowed by ACL");
        return TRUE;
    }

    App app(core);
    Reply answer([app, pending](CommandResult result) {
        auto text = envelope(result);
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
    static std::string const token = make_token();
    return token;
}

void install_page_transport(std::shared_ptr<AppCore> const& core, WebKitUserContentManager* content,
    WebKitWebView* view, std::string const& label)
{
    std::string source = replace_all(bridge_script_template, "@TOKEN@", write_json(Json(page_bridge_token())));
    source = replace_all(source, "@LABEL@", write_json(Json(label)));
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
