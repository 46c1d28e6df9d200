#if !defined(__linux__)
#    error "Linux only"
#endif

// The web views' navigation, pop-up and permission rules. Needs: libwebkit2gtk-4.1-dev. Every
// function here runs on the loop thread.

#include "platform/linux/web_view_policy.h"

#include "platform/asset_server.h"
#include "platform/linux/glib_ptr.h"
#include "platform/linux/page_downloads.h"
#include "platform/linux/page_transport.h"
#include "platform/log.h"

#include <gtk/gtk.h>

namespace velmora {

namespace {

bool is_web_scheme(std::string_view uri) { return uri.starts_with("http://") || uri.starts_with("https://"); }

bool same_document_address(std::string_view a, std::string_view b)
{
    return a.substr(0, a.find('#')) == b.substr(0, b.find('#'));
}

// Schemes a frame may navigate to at all; top-level navigation is narrowed further to the app
// origin once the response is known to be the main frame's.
bool is_navigable(std::string_view uri)
{
    return is_app_url(uri) || is_web_scheme(uri) || uri.starts_with("blob:") || uri.starts_with("data:")
        || uri.starts_with("about:");
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* action
            = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (!uri || !is_navigable(uri)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // A reload of the page the window shows: our page's own (a frame of another origin cannot
        // reach the top's reload, only its address), or a frame of ours that shows the very same
        // address reloading itself, which the grant then serves no one.
        if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD && is_app_url(uri)
            && same_document_address(uri, view_uri(view)))
            expect_top_navigation(view, uri);
    } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        char const* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response))
            return FALSE;
        if (!uri || !is_app_url(uri)) {
            log_debug(std::string("refused top-level navigation to ") + (uri ? uri : "(none)"));
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // The engine does not say which frame started a navigation, so a page of ours replaces the
        // window's page only when our top page reported the load before it began, or the program
        // made it. A frame that sets top.location, submits a form or follows a link to the top has
        // reported nothing, and the page it would have replaced stays.
        if (!take_top_navigation(view, uri)) {
            log_debug(std::string("refused a top-level navigation nobody of ours started, to ") + uri);
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;
}

// A failed load of a foreign address (a refused or unreachable top-level navigation) keeps the page
// that was there instead of replacing it with an error page.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError*, gpointer)
{
    return failing_uri && !is_app_url(failing_uri) ? TRUE : FALSE;
}

// Should any foreign document still become the top-level page (one that needs no response, such as
// about:blank), the window goes back to its own page: a window of ours never shows a foreign page.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
{
    if (event != WEBKIT_LOAD_COMMITTED || is_app_url(view_uri(view)))
        return;
    log_debug("foreign top-level page " + view_uri(view) + " replaced by the window's own page");
    auto const& own_page = *static_cast<std::string const*>(data);
    expect_top_navigation(view, own_page);
    webkit_web_view_load_uri(view, own_page.c_str());
}

// The microphone for our own top-level page only; everything else is refused. The engine does not
// say which frame asks, so a request is granted only when our top page's bridge announced it a
// moment before (page_transport.h), one request for each announcement: a frame cannot announce.
// The bridge also closes every frame's delegation of the devices, so the engine refuses most frames
// before the host is asked. Notifications were granted to our origin before any page loaded and the
// page's side answers our top frame's requests from that, so a request that still arrives comes
// from elsewhere.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer)
{
    bool own_page = is_app_url(view_uri(view));
    bool allow = false;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        allow = own_page && webkit_user_media_permission_is_for_audio_device(media)
            && !webkit_user_media_permission_is_for_video_device(media)
            && !webkit_user_media_permission_is_for_display_device(media) && take_capture_grant(view);
    }
    log_debug(std::string("permission request ") + G_OBJECT_TYPE_NAME(request) + (allow ? " allowed" : " denied"));
    if (allow)
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

// The permissions API of a foreign origin (a frame of another site) always reads "denied"; our own
// origin reads its notifications as granted, as they are, and gets the default answer for the
// rest, then asks as above.
gboolean on_query_permission_state(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer)
{
    WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query);
    GCharPtr text(origin ? webkit_security_origin_to_string(origin) : nullptr);
    bool own = text && std::string_view(text.get()) == app_origin;
    char const* name = webkit_permission_state_query_get_name(query);
    log_debug(std::string("permission query ") + (name ? name : "") + " from " + (text ? text.get() : "(none)"));
    if (own && name && std::string_view(name) == "notifications") {
        webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_GRANTED);
        return TRUE;
    }
    if (own)
        return FALSE;
    webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
    return TRUE;
}

// An answer the pop-up cannot show, or one its sender marks as an attachment (the box's file
// downloads), is saved as a download rather than shown or dropped.
gboolean decide_pop_up_response(WebKitResponsePolicyDecision* decision)
{
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision))
        return FALSE;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    char const* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    bool attachment = disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
    if (!attachment && webkit_response_policy_decision_is_mime_type_supported(decision))
        return FALSE;
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
}

// A pop-up opens as a plain browser window: same storage, but its own content manager, so nothing of
// the bridge ever reaches it.
// The user's click in the opener that asked for the pop-up goes with it: the pop-up may save one
// download on it (the box's file it was opened for), and further ones only on clicks of its own.
void open_pop_up(WebKitWebView* opener, std::string const& uri)
{
    WebKitWebContext* context = webkit_web_view_get_context(opener);
    GObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager.get(), nullptr));
    auto* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 900, 700);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(view, "decide-policy",
        G_CALLBACK(
            +[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) -> gboolean {
                if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
                    return decide_pop_up_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
                if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
                    return FALSE;
                auto* action = webkit_navigation_policy_decision_get_navigation_action(
                    WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                char const* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                if (target && (is_web_scheme(target) || std::string_view(target).starts_with("about:")))
                    return FALSE;
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }),
        nullptr);
    g_signal_connect(view, "permission-request",
        G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, gpointer) -> gboolean {
            webkit_permission_request_deny(request);
            return TRUE;
        }),
        nullptr);
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
    g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer w) {
        if (char const* title = webkit_web_view_get_title(v))
            gtk_window_set_title(GTK_WINDOW(w), title);
    }),
        window);
    watch_download_gestures(view);
    pass_download_grant(opener, view);
    webkit_web_view_load_uri(view, uri.c_str());
    gtk_widget_show_all(window);
}

GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer)
{
    char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && is_web_scheme(uri))
        open_pop_up(view, uri);
    // No related view: the opener gets no handle on the pop-up and the pop-up none on the opener.
    return nullptr;
}

} // namespace

std::string view_uri(WebKitWebView* view)
{
    char const* uri = webkit_web_view_get_uri(view);
    return uri ? uri : "";
}

void install_web_view_policy(WebKitWebView* view, std::string const* own_page)
{
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    watch_download_gestures(view);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
    g_signal_connect(view, "query-permission-state", G_CALLBACK(on_query_permission_state), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), const_cast<std::string*>(own_page));
}

} // namespace velmora
