#if !defined(__linux__)
#    error "Linux only"
#endif

// The shared web context and the app scheme. Needs: libwebkit2gtk-4.1-dev, libsoup-3.0-dev. Every
// function here runs on the loop thread.

#include "platform/linux/web_context.h"

#include "platform/asset_server.h"
#include "platform/linux/page_downloads.h"
#include "platform/linux/webkit_ptr.h"
#include "platform/log.h"

#include <gio/gio.h>

namespace velmora {

namespace {

void on_uri_scheme_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto* core = static_cast<AppCore*>(data);
    char const* uri = webkit_uri_scheme_request_get_uri(request);
    if (!uri || !is_app_url(uri)) {
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    char const* path = webkit_uri_scheme_request_get_path(request);
    auto answer = serve_asset(core->context->assets, core->context->security, path ? path : "/");
    log_debug(std::string("served ") + (path ? path : "/") + " as " + answer.content_type);

    // The decompressed file moves into the stream as it is: no second copy of a large script.
    auto size = answer.body.size();
    auto* body = new std::vector<std::uint8_t>(std::move(answer.body));
    GBytesPtr bytes(g_bytes_new_with_free_func(
        body->data(), size, [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    // The response takes the headers over, so they are handed on, not released here.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
    for (auto const& [name, value] : answer.headers)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

WebKitWebContext* create_shared_web_context(std::shared_ptr<AppCore> const& core)
{
    std::string folder = core->context->product.identifier;
    GCharPtr data(g_build_filename(g_get_user_data_dir(), folder.c_str(), nullptr));
    GCharPtr cache(g_build_filename(g_get_user_cache_dir(), folder.c_str(), nullptr));
    GObjectPtr<WebKitWebsiteDataManager> manager(
        WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.get(),
            "base-cache-directory", cache.get(), nullptr)));
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager.get());
    // The pages are Spanish whatever the process's locale: the engine's own date and time fields
    // and every date formatted with the page's default locale follow this list, not LANG.
    char const* const languages[] = { "es-ES", nullptr };
    webkit_web_context_set_preferred_languages(context, languages);

    std::string scheme(app_scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_uri_scheme_request, core.get(), nullptr);
    auto* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    // Notifications are granted to our own origin only, before any page asks.
    SecurityOriginPtr own(webkit_security_origin_new_for_uri(std::string(app_origin).append("/").c_str()));
    std::unique_ptr<GList, ReleaseWith<g_list_free>> allowed(g_list_append(nullptr, own.get()));
    webkit_web_context_initialize_notification_permissions(context, allowed.get(), nullptr);
    install_page_downloads(context);
    return context;
}

WindowViews::WindowViews(WebKitWebContext* context, WebProcessSharing sharing)
    : m_context(context)
    , m_sharing(sharing)
{ }

WindowViews::~WindowViews()
{
    if (m_first)
        g_object_remove_weak_pointer(G_OBJECT(m_first), reinterpret_cast<gpointer*>(&m_first));
}

WebKitWebView* WindowViews::create_view(WebKitUserContentManager* content, WebKitSettings* settings)
{
    // Our own pages start sound unasked: the wake word's microphone listens from the start and a
    // spoken answer or notice plays with no click. WebKit's default policy holds audible media and
    // audio contexts until a user gesture, which a voice turn started by voice never brings.
    GObjectPtr<WebKitWebsitePolicies> policies(
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
    if (m_sharing == WebProcessSharing::one_for_all_windows && m_first) {
        // The related view decides the context too, so the context is not named again here.
        return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", m_first, "user-content-manager",
            content, "settings", settings, "website-policies", policies.get(), nullptr));
    }
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "user-content-manager",
        content, "settings", settings, "website-policies", policies.get(), nullptr));
    if (!m_first) {
        m_first = view;
        g_object_add_weak_pointer(G_OBJECT(m_first), reinterpret_cast<gpointer*>(&m_first));
    }
    return view;
}

bool WindowViews::joins_first(WebKitWebView* view) const
{
    return m_sharing == WebProcessSharing::one_for_all_windows && m_first && view != m_first;
}

} // namespace velmora
