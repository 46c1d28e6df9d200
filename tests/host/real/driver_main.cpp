// The real program for the end-to-end suite: the real start-up, context and callbacks over the web
// UI of dist/ with the suite's fake box as its default box (run_settings.h), plus a line protocol on
// stdin and stdout that the shipped program never has. Each input line is
// "<id> <window label> <function body>"; the body runs in that window's page (an async function, so
// it may await) and the answer is "<id> ok <JSON>" or "<id> error <message>". "ready" follows the
// setup. Closing stdin ends the program.
//
// "<id> screen <png path> [<window label> [<scale>]]" writes what the X screen shows (the whole screen,
// or one window's frame scaled by the factor) as a PNG and answers the screen's size and the frame of
// every mapped toplevel: the windows, dialogs, menus and tooltips of the program.
//
// Every page also collects its uncaught errors, unhandled rejections and CSP violations from its
// first script on, in `window.__velmoraRealErrors`, so the suite can fail with the page's own message.

#include "platform/asset_server.h"
#include "platform/log.h"
#include "run_settings.h"
#include "startup/app_context.h"
#include "startup/embedded_assets.h"
#include "startup/run_app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtk/gtk.h>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

namespace {

using namespace velmora;

constexpr char const* error_collector = R"js((() => {
  const errors = [];
  Object.defineProperty(window, "__velmoraRealErrors", { value: errors });
  // WebKit's stack holds only the frames, never the message, so both go in.
  const described = (value) => String(value) + (value && value.stack ? " at " + value.stack : "");
  window.addEventListener("error", (event) => {
    errors.push("uncaught: " + event.message + (event.error && event.error.stack ? " at " + event.error.stack : ""));
  });
  window.addEventListener("unhandledrejection", (event) => {
    errors.push("unhandled rejection: " + described(event.reason));
  });
  document.addEventListener("securitypolicyviolation", (event) => {
    errors.push("CSP: " + event.violatedDirective + " blocked " + event.blockedURI + " (" + event.sourceFile + ":" + event.lineNumber + ")");
  });
})();)js";

App* driven_app = nullptr;
SetupHook program_setup = nullptr;

void answer(std::string const& id, std::string const& kind, std::string text)
{
    for (auto& c : text) {
        if (c == '\n')
            c = ' ';
    }
    std::printf("%s %s %s\n", id.c_str(), kind.c_str(), text.c_str());
    std::fflush(stdout);
}

WebKitWebView* view_of(std::string const& label)
{
    if (!driven_app)
        return nullptr;
    std::string page;
    for (auto const& definition : driven_app->context().windows) {
        if (definition.label == label)
            page = app_url(definition.page);
    }
    if (page.empty())
        return nullptr;
    WebKitWebView* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item && !found; item = item->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
        if (!child || !WEBKIT_IS_WEB_VIEW(child))
            continue;
        auto const* own = static_cast<std::string const*>(g_object_get_data(G_OBJECT(child), "velmora-own-page"));
        if (own && *own == page)
            found = WEBKIT_WEB_VIEW(child);
    }
    g_list_free(toplevels);
    return found;
}

void on_evaluated(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* id = static_cast<std::string*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (!value) {
        answer(*id, "error", error ? error->message : "no value");
        g_clear_error(&error);
    } else {
        char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
        answer(*id, "ok", json ? json : "null");
        g_free(json);
        g_object_unref(value);
    }
    delete id;
}

GtkWidget* toplevel_of(std::string const& label)
{
    WebKitWebView* view = view_of(label);
    return view ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
}

std::string json_text(char const* text)
{
    std::string out = "\"";
    for (char const* c = text ? text : ""; *c; ++c) {
        if (*c == '"' || *c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(*c) >= 0x20)
            out += *c;
    }
    return out + "\"";
}

// Frames as the X server has them: a tooltip or a dialog of the toolkit is a toplevel of its own.
std::string mapped_toplevels()
{
    std::string out = "[";
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        GdkWindow* gdk = gtk_widget_get_window(widget);
        if (!gtk_widget_get_mapped(widget) || !gdk)
            continue;
        GdkRectangle frame {};
        gdk_window_get_frame_extents(gdk, &frame);
        char const* kind = gtk_window_get_window_type(GTK_WINDOW(widget)) == GTK_WINDOW_POPUP ? "popup" : "toplevel";
        char geometry[128];
        std::snprintf(geometry, sizeof geometry, "\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d", frame.x, frame.y,
            frame.width, frame.height);
        if (out.size() > 1)
            out += ",";
        out += "{\"title\":" + json_text(gtk_window_get_title(GTK_WINDOW(widget)))
            + ",\"type\":" + json_text(G_OBJECT_TYPE_NAME(widget)) + ",\"kind\":\"" + kind + "\"," + geometry + "}";
    }
    g_list_free(toplevels);
    return out + "]";
}

void take_screen(std::string const& id, std::string const& arguments)
{
    gchar** words = g_strsplit(arguments.c_str(), " ", 3);
    std::string path = words[0] ? words[0] : "";
    std::string label = words[0] && words[1] ? words[1] : "";
    double scale = words[0] && words[1] && words[2] ? g_ascii_strtod(words[2], nullptr) : 1.0;
    g_strfreev(words);
    GdkWindow* root = gdk_get_default_root_window();
    GdkRectangle area { 0, 0, gdk_window_get_width(root), gdk_window_get_height(root) };
    if (!label.empty()) {
        GtkWidget* window = toplevel_of(label);
        if (!window || !gtk_widget_get_window(window)) {
            answer(id, "error", "no window " + label);
            return;
        }
        gdk_window_get_frame_extents(gtk_widget_get_window(window), &area);
    }
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, area.x, area.y, area.width, area.height);
    if (!shot) {
        answer(id, "error", "the screen cannot be read");
        return;
    }
    if (scale > 0 && scale < 1) {
        GdkPixbuf* smaller = gdk_pixbuf_scale_simple(shot, std::max(1, static_cast<int>(area.width * scale)),
            std::max(1, static_cast<int>(area.height * scale)), GDK_INTERP_HYPER);
        g_object_unref(shot);
        shot = smaller;
    }
    GError* error = nullptr;
    bool saved = gdk_pixbuf_save(shot, path.c_str(), "png", &error, "compression", "9", nullptr);
    g_object_unref(shot);
    if (!saved) {
        answer(id, "error", error ? error->message : "not saved");
        g_clear_error(&error);
        return;
    }
    char size[64];
    std::snprintf(size, sizeof size, "{\"width\":%d,\"height\":%d,", area.width, area.height);
    answer(id, "ok", std::string(size) + "\"windows\":" + mapped_toplevels() + "}");
}

void run_line(std::string const& line)
{
    auto first = line.find(' ');
    auto second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
    if (second == std::string::npos) {
        answer(first == std::string::npos ? line : line.substr(0, first), "error", "expected: <id> <label> <body>");
        return;
    }
    std::string id = line.substr(0, first);
    std::string label = line.substr(first + 1, second - first - 1);
    if (label == "screen") {
        take_screen(id, line.substr(second + 1));
        return;
    }
    WebKitWebView* view = view_of(label);
    if (!view) {
        answer(id, "error", "no window " + label);
        return;
    }
    std::string body = line.substr(second + 1);
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr, on_evaluated, new std::string(id));
}

gboolean on_input(GIOChannel* channel, GIOCondition condition, gpointer)
{
    if (condition & G_IO_IN) {
        gchar* text = nullptr;
        gsize length = 0;
        GIOStatus status = g_io_channel_read_line(channel, &text, &length, nullptr, nullptr);
        if (status == G_IO_STATUS_NORMAL && text) {
            std::string line(text, length);
            g_free(text);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            if (!line.empty())
                run_line(line);
            return TRUE;
        }
        g_free(text);
        if (status == G_IO_STATUS_AGAIN)
            return TRUE;
    }
    if (driven_app)
        driven_app->exit(0);
    return FALSE;
}

void add_start_script(WebKitUserContentManager* content, char const* source)
{
    WebKitUserScript* script = webkit_user_script_new(
        source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

// A scenario's own script for every load of main (a stand-in microphone, say), from the file that
// VELMORA_REAL_MAIN_SCRIPT names: the page is replaced on a sign-in, and what a test ran in the old
// one is gone, while what the page opened at its start has already been asked for.
std::string main_start_script()
{
    char const* path = std::getenv("VELMORA_REAL_MAIN_SCRIPT");
    if (!path || !*path)
        return {};
    gchar* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path, &text, &length, nullptr)) {
        std::fprintf(stderr, "velmora error: the main script %s cannot be read\n", path);
        return {};
    }
    std::string script(text, length);
    g_free(text);
    return script;
}

// "ready" waits for every reloaded page to have committed its load: until then a script runs in the
// view's first, empty document, whose readyState is already "complete" and whose storage is refused
// ("The operation is insecure"), which a loaded machine made a suite's first step meet.
int pages_to_commit = 0;

void say_ready()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

void on_reload_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_reload_changed), nullptr);
    if (--pages_to_commit == 0)
        say_ready();
}

// The collector goes into every window's content manager before the pages load again from scratch,
// so nothing they do at start-up escapes it.
Result<void> driver_setup(App& app)
{
    static App kept = app;
    driven_app = &kept;
    auto result = program_setup(app);
    std::string main_script = main_start_script();
    std::string settings = real::run_settings_script();
    for (auto const& definition : app.context().windows) {
        if (WebKitWebView* view = view_of(definition.label)) {
            auto* content = webkit_web_view_get_user_content_manager(view);
            add_start_script(content, error_collector);
            if (!settings.empty())
                add_start_script(content, settings.c_str());
            if (definition.label == "main" && !main_script.empty())
                add_start_script(content, main_script.c_str());
            ++pages_to_commit;
            g_signal_connect(view, "load-changed", G_CALLBACK(on_reload_changed), nullptr);
            webkit_web_view_reload(view);
        }
    }
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, nullptr);
    g_io_channel_unref(input);
    if (pages_to_commit == 0)
        say_ready();
    return result;
}

// The suite's figures compare the shipped web process per window with one for all windows, which
// only this program can be asked for.
Result<AppContext> real_context(AssetTable table)
{
    auto context = create_app_context(table);
    char const* processes = std::getenv("VELMORA_REAL_WEB_PROCESSES");
    if (context && processes && std::string_view(processes) == "shared")
        context.value().web_processes = WebProcessSharing::one_for_all_windows;
    return context;
}

} // namespace

int main()
{
    // The suite shows the program's stderr when a step fails: the host's warnings belong there.
    set_log_sink([](LogRecord const& record) {
        if (record.level <= LogLevel::info)
            std::fprintf(stderr, "velmora %s: %.*s\n", std::string(log_level_name(record.level)).c_str(),
                static_cast<int>(record.message.size()), record.message.data());
    });
    StartupCallbacks callbacks = desktop_callbacks();
    program_setup = callbacks.setup_hook;
    callbacks.setup_hook = driver_setup;
    run_app_with(embedded_asset_table, real_context, callbacks);
    return 0;
}
