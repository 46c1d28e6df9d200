#if !defined(__linux__)
#    error "Linux only"
#endif

// Page downloads into the user's download folder. Needs: libwebkit2gtk-4.1-dev, libglib2.0-dev.
// The web engine calls these on the loop thread.

#include "platform/linux/page_downloads.h"

#include "platform/asset_server.h"
#include "platform/download_names.h"
#include "platform/linux/glib_ptr.h"
#include "platform/log.h"
#include "platform/timed_grants.h"

#include <system_error>
#include <unistd.h>

namespace velmora {

namespace {

constexpr char const* claimed_key = "velmora-claimed-path";
constexpr char const* grants_key = "velmora-download-grants";
// Long enough for a slow answer to arrive after the click that asked for it.
constexpr std::chrono::milliseconds download_grant_lifetime { 10000 };

// Our own pages' downloads: their blobs, or a file of our own origin.
bool is_own_download(std::string_view uri)
{
    constexpr std::string_view blob = "blob:";
    if (uri.starts_with(blob))
        uri.remove_prefix(blob.size());
    return is_app_url(uri);
}

TimedGrants* download_grants(WebKitWebView* view)
{
    return view ? static_cast<TimedGrants*>(g_object_get_data(G_OBJECT(view), grants_key)) : nullptr;
}

void grant_page_download(WebKitWebView* view)
{
    auto* grants = download_grants(view);
    if (!grants) {
        grants = new TimedGrants(download_grant_lifetime);
        g_object_set_data_full(
            G_OBJECT(view), grants_key, grants, [](gpointer data) { delete static_cast<TimedGrants*>(data); });
    }
    grants->grant(TimedGrants::Clock::now());
}

void on_failed(WebKitDownload* download, GError* error, gpointer)
{
    auto const* claimed = static_cast<char const*>(g_object_get_data(G_OBJECT(download), claimed_key));
    log_debug(std::string("download failed: ") + (error ? error->message : "unknown"));
    // The empty file that held the name goes again, so a failed download leaves nothing behind.
    if (claimed)
        ::unlink(claimed);
}

void on_finished(WebKitDownload* download, gpointer)
{
    auto const* claimed = static_cast<char const*>(g_object_get_data(G_OBJECT(download), claimed_key));
    if (claimed)
        log_debug(std::string("download saved ") + claimed);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer)
{
    auto name = download_base_name(suggested ? suggested : "");
    auto folder = user_download_folder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    auto claimed = claim_download_path(folder, name);
    if (!claimed) {
        log_debug("download refused: " + claimed.error().text);
        webkit_download_cancel(download);
        return TRUE;
    }
    std::string path = claimed.value().string();
    GErrorPtr error;
    GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, error.out()));
    if (!uri) {
        ::unlink(path.c_str());
        webkit_download_cancel(download);
        return TRUE;
    }
    g_object_set_data_full(G_OBJECT(download), claimed_key, g_strdup(path.c_str()), g_free);
    // The name is ours already (the empty file claimed it), so the engine writes over that file.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
    return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer)
{
    WebKitURIRequest* request = webkit_download_get_request(download);
    char const* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri || !is_own_download(uri)) {
        auto* grants = download_grants(webkit_download_get_web_view(download));
        if (!grants || !grants->take(TimedGrants::Clock::now())) {
            log_debug(std::string("download refused, no gesture asked for it: ") + (uri ? uri : "(none)"));
            webkit_download_cancel(download);
            return;
        }
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

} // namespace

std::filesystem::path user_download_folder()
{
    if (char const* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); folder && *folder == '/')
        return folder;
    // Never the home folder itself, where a download would sit among the user's own folders.
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

void install_page_downloads(WebKitWebContext* context)
{
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

void watch_download_gestures(WebKitWebView* view)
{
    // Seen before the page is: no page can cancel them or make them up.
    g_signal_connect(view, "button-press-event", G_CALLBACK(+[](GtkWidget* widget, GdkEventButton* event, gpointer) {
        if (event->type == GDK_BUTTON_PRESS && event->button >= 1 && event->button <= 3)
            grant_page_download(WEBKIT_WEB_VIEW(widget));
        return FALSE;
    }),
        nullptr);
    g_signal_connect(view, "key-press-event", G_CALLBACK(+[](GtkWidget* widget, GdkEventKey* event, gpointer) {
        if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_space)
            grant_page_download(WEBKIT_WEB_VIEW(widget));
        return FALSE;
    }),
        nullptr);
}

void pass_download_grant(WebKitWebView* from, WebKitWebView* to)
{
    auto* grants = download_grants(from);
    if (grants && grants->take(TimedGrants::Clock::now()))
        grant_page_download(to);
}

} // namespace velmora
