// The bare engine the end-to-end suite's figures compare the program with: three plain web views of
// the same built web UI, with no bridge, no policy and no shell of ours, served from a folder through
// a custom scheme (the bundle names its files from the root, which file:// would take for the
// file system's). "ready" goes to stdout once all three pages have loaded; closing stdin ends it.
//
//   velmora_bare_webkit <dist folder> [one-process]
//
// By default each view runs in a web process of its own, as the engine does for unrelated views;
// "one-process" relates the second and third to the first, as the program does.

#include "../real/run_settings.h"

#include <cstdio>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

namespace {

constexpr char const* scheme = "bare";
constexpr char const* pages[]
    = { "bare://app/index.html", "bare://app/index.html#island", "bare://app/index.html#stage" };

std::string dist;
int loaded = 0;

// A file of the bundle, or the entry page for a path it does not have, as the program answers.
void on_request(WebKitURISchemeRequest* request, gpointer)
{
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/")
        path = "/index.html";
    gchar* full = g_build_filename(dist.c_str(), path.c_str(), nullptr);
    if (!g_file_test(full, G_FILE_TEST_IS_REGULAR)) {
        g_free(full);
        full = g_build_filename(dist.c_str(), "index.html", nullptr);
    }
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(full, &contents, &length, &error)) {
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        g_free(full);
        return;
    }
    std::string_view name(full);
    char const* type = name.ends_with(".html") ? "text/html"
        : name.ends_with(".js")                ? "text/javascript"
        : name.ends_with(".css")               ? "text/css"
        : name.ends_with(".svg")               ? "image/svg+xml"
        : name.ends_with(".woff2")             ? "font/woff2"
                                               : "application/octet-stream";
    GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), type);
    g_object_unref(stream);
    g_free(full);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer)
{
    if (event != WEBKIT_LOAD_FINISHED || ++loaded != 3)
        return;
    std::printf("ready\n");
    std::fflush(stdout);
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer)
{
    gchar buffer[256];
    gsize read = 0;
    GIOStatus status = g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, nullptr);
    if (status == G_IO_STATUS_NORMAL || status == G_IO_STATUS_AGAIN)
        return TRUE;
    gtk_main_quit();
    return FALSE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <dist folder> [one-process]\n", argv[0]);
        return 2;
    }
    dist = argv[1];
    bool one_process = argc > 2 && std::string_view(argv[2]) == "one-process";
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_register_uri_scheme(context, scheme, on_request, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);

    // The suite's addresses, as the program's pages have them, so the pages reach the same fake box.
    std::string settings = velmora::real::run_settings_script();
    WebKitWebView* first = nullptr;
    for (char const* page : pages) {
        auto* view = WEBKIT_WEB_VIEW(one_process && first
                ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first, nullptr)
                : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
        if (!first)
            first = view;
        if (!settings.empty()) {
            WebKitUserScript* script = webkit_user_script_new(settings.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
            webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
            webkit_user_script_unref(script);
        }
        g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        webkit_web_view_load_uri(view, page);
        gtk_widget_show_all(window);
    }

    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, nullptr);
    g_io_channel_unref(input);
    gtk_main();
    g_object_unref(context);
    return 0;
}
