#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: one WebView2 controller and web view per window (through our own declarations of the
// runtime's interfaces), shlwapi's memory streams for the answers of the app origin. Every
// function here runs on the loop thread, where the runtime calls its handlers.

#include "platform/windows/webview2_view.h"

#include "platform/bridge_envelope.h"
#include "platform/bridge_script.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/timed_grants.h"
#include "platform/windows/webview2_downloads.h"
#include "platform/windows/webview2_file_drops.h"
#include "platform/windows/webview2_pop_ups.h"
#include "platform/windows/win_error.h"
#include "platform/windows/win_text.h"
#include "webview2_bridge_source.h"

#include <shlwapi.h>

namespace velmora {

using namespace webview2;

namespace {

// The relay first: the page's side takes its port from whichever runs second.
std::wstring relay_script(std::string const& token)
{
    std::string script = windows_backend::webview2_relay_source;
    fill_script_placeholder(script, "__VELMORA_TOKEN__", script_string_literal(token));
    fill_script_placeholder(script, "__VELMORA_ORIGIN__", script_string_literal(webview2_app_origin));
    fill_script_placeholder(script, "__VELMORA_HOST_SIDE__", windows_backend::page_bridge_host_source);
    return win::to_wide(script);
}

std::wstring page_script(std::string const& label)
{
    std::string script = windows_backend::page_bridge_source;
    fill_script_placeholder(script, "__VELMORA_LABEL__", script_string_literal(label));
    return win::to_wide(script);
}

std::wstring response_headers(AssetResponse const& answer)
{
    std::string headers = "Content-Type: " + answer.content_type;
    for (auto const& [name, value] : answer.headers)
        headers += "\r\n" + name + ": " + value;
    return win::to_wide(headers);
}

char const* reason_phrase(int status) { return status == 200 ? "OK" : status == 404 ? "Not Found" : "Error"; }

} // namespace

std::string webview2_app_url(std::string_view page) { return page_url_on(webview2_app_origin, page); }

bool is_webview2_app_url(std::string_view url) { return is_url_on(webview2_app_origin, url); }

std::string webview2_app_path(std::string_view url)
{
    auto rest = url.substr(std::min(url.size(), webview2_app_origin.size()));
    rest = rest.substr(0, rest.find_first_of("?#"));
    return rest.empty() ? std::string("/") : std::string(rest);
}

struct WebView2View::State {
    HWND parent { nullptr };
    std::string label;
    std::string token;
    WebView2Hooks hooks;
    Ref<ICoreWebView2Environment> environment;
    Ref<ICoreWebView2Controller> controller;
    Ref<ICoreWebView2> view;

    std::string source() const
    {
        RuntimeText uri;
        if (!view || FAILED(view->get_Source(uri.out())))
            return {};
        return uri.utf8();
    }

    void post_json(std::string const& json)
    {
        if (view)
            view->PostWebMessageAsJson(win::to_wide(json).c_str());
    }

    // The answer to one call; dropped if the page it came from is gone meanwhile.
    void answer(Json const& id, CommandResult const& result)
    {
        if (!is_webview2_app_url(source()))
            return;
        Json message = Json::object();
        message["id"] = id;
        message["reply"] = write_reply_envelope(result);
        post_json(write_json(message));
    }

    // Only the top frame's messages reach here; the document that sent it must be one of ours.
    void on_message(ICoreWebView2WebMessageReceivedEventArgs* args)
    {
        RuntimeText source_text;
        if (FAILED(args->get_Source(source_text.out())) || !is_webview2_app_url(source_text.utf8())) {
            log_debug("dropped a message from a page of another origin");
            return;
        }
        RuntimeText raw;
        if (FAILED(args->TryGetWebMessageAsString(raw.out()))) {
            log_debug("dropped a message that is no call");
            return;
        }
        std::string text = raw.utf8();
        if (text.size() > webview2_message_limit) {
            log_debug("dropped a message too large to be a call");
            return;
        }
        // The id is only for the answer; the envelope itself is read as on every system.
        Json envelope = Json::parse(text, nullptr, false);
        // A drag report is never read as a call, nor a call as a drag report.
        if (is_file_drag_message(envelope)) {
            on_file_drag(envelope, args);
            return;
        }
        // The relay's reports of the page's own links and forms carry no id: nothing answers them.
        if (envelope.is_object() && !envelope.contains("id") && on_navigation_report(text))
            return;
        auto id = envelope.is_object() ? envelope.find("id") : envelope.end();
        if (envelope.is_discarded() || !envelope.is_object() || id == envelope.end() || !id->is_number_unsigned()) {
            log_debug("dropped a message that is no call envelope");
            return;
        }
        Json const call_id = *id;
        if (on_navigation_report(text)) {
            answer(call_id, CommandResult::success("null"));
            return;
        }
        // Our top page is about to ask for the microphone: the next request may have it.
        if (is_capture_announcement(text, token)) {
            capture_grants.grant(TimedGrants::Clock::now());
            answer(call_id, CommandResult::success("null"));
            return;
        }
        auto parsed = parse_call_envelope(text, token);
        if (!parsed) {
            answer(call_id, CommandResult::failure(parsed.error().text));
            return;
        }
        std::weak_ptr<State> weak = self;
        auto post = hooks.post;
        Reply reply([weak, post, call_id](CommandResult result) {
            post([weak, call_id, result = std::move(result)] {
                if (auto state = weak.lock())
                    state->answer(call_id, result);
            });
        });
        hooks.call(
            CommandCall { label, std::move(parsed.value().name), std::move(parsed.value().payload), std::move(reply) });
    }

    // Positions come in CSS pixels, one of which is the window's scale in physical pixels.
    void on_file_drag(Json const& report, ICoreWebView2WebMessageReceivedEventArgs* args)
    {
        UINT dpi = parent ? GetDpiForWindow(parent) : 0;
        double scale = dpi ? double(dpi) / USER_DEFAULT_SCREEN_DPI : 1.0;
        auto event = file_drops.on_message(report, token, scale, args);
        if (event && hooks.file_drag)
            hooks.file_drag(label, *event);
    }

    void on_resource(ICoreWebView2WebResourceRequestedEventArgs* args)
    {
        Ref<ICoreWebView2WebResourceRequest> request;
        RuntimeText uri;
        if (FAILED(args->get_Request(request.out())) || !request || FAILED(request->get_Uri(uri.out())))
            return;
        std::string url = uri.utf8();
        if (!is_webview2_app_url(url))
            return;
        AssetResponse answer = hooks.serve(webview2_app_path(url));
        Ref<IStream> stream
            = Ref<IStream>::adopt(SHCreateMemStream(answer.body.data(), static_cast<UINT>(answer.body.size())));
        Ref<ICoreWebView2WebResourceResponse> response;
        HRESULT made = environment->CreateWebResourceResponse(stream.get(), answer.status,
            win::to_wide(reason_phrase(answer.status)).c_str(), response_headers(answer).c_str(), response.out());
        if (FAILED(made) || !response) {
            log(LogLevel::error, "could not answer " + url + ": " + win::hresult_text(made));
            return;
        }
        args->put_Response(response.get());
    }

    // Our top page reports each document of ours it is about to load in its own place (its links
    // and forms, through the relay; its bridge's navigate()) before the load starts. True when
    // the message is such a report.
    bool on_navigation_report(std::string const& text)
    {
        auto address = navigation_report(text, token);
        if (!address)
            return false;
        if (is_webview2_app_url(*address))
            navigations.grant(*address, AddressGrants::Clock::now());
        return true;
    }

    // A window of ours shows our own pages only, and only those that our own top page or the
    // program asked for: the runtime does not say which frame starts a navigation of the top, and
    // a frame of any origin reports nothing. A load of the address the view shows is a reload,
    // which a frame of another origin cannot ask for with another address.
    void on_navigation(ICoreWebView2NavigationStartingEventArgs* args)
    {
        RuntimeText uri;
        args->get_Uri(uri.out());
        std::string url = uri.utf8();
        if (is_webview2_app_url(url)) {
            auto shown = source();
            if (navigations.take(url, AddressGrants::Clock::now())
                || (!shown.empty() && shown.substr(0, shown.find('#')) == url.substr(0, url.find('#'))))
                return;
            log_debug("refused a top-level navigation nobody of ours started, to " + url);
            args->put_Cancel(TRUE);
            return;
        }
        log_debug("refused top-level navigation to " + url);
        args->put_Cancel(TRUE);
    }

    // A web address opens in a plain browser window, as on Linux; the opener gets no handle on it.
    void on_new_window(ICoreWebView2NewWindowRequestedEventArgs* args)
    {
        answer_webview2_new_window(environment, args);
    }

    // The microphone for our own top page, for the voice features, and only for a request its bridge
    // announced a moment before, one request for each announcement; nothing else for anyone. Frames
    // never get this far (on_frame_created), and the announcement keeps a request that still comes
    // from one, had the runtime not raised it on the frame, from passing.
    void on_permission(ICoreWebView2PermissionRequestedEventArgs* args)
    {
        RuntimeText uri;
        PermissionKind kind = permission_unknown;
        args->get_Uri(uri.out());
        args->get_PermissionKind(&kind);
        bool allow = kind == permission_microphone && is_webview2_app_url(uri.utf8())
            && capture_grants.take(TimedGrants::Clock::now());
        log_debug("permission " + std::to_string(int(kind)) + (allow ? " allowed" : " denied"));
        args->put_State(allow ? permission_state_allow : permission_state_deny);
    }

    // Every request of a frame, and of the frames inside it, is denied where the runtime raises it
    // first, whatever the frame's origin and whatever its allow attribute says.
    void on_frame_created(ICoreWebView2FrameCreatedEventArgs* args)
    {
        Ref<ICoreWebView2Frame> frame;
        if (FAILED(args->get_Frame(frame.out())) || !frame)
            return;
        auto requests = frame.query<ICoreWebView2Frame3>();
        if (!requests)
            return;
        Token token_out {};
        requests->add_PermissionRequested(
            make_handler<ICoreWebView2FramePermissionRequestedEventHandler>(
                [](ICoreWebView2Frame*, ICoreWebView2PermissionRequestedEventArgs2* asked) {
                    if (asked) {
                        asked->put_State(permission_state_deny);
                        asked->put_Handled(TRUE);
                        log_debug("permission of a frame denied");
                    }
                    return S_OK;
                })
                .get(),
            &token_out);
    }

    Result<void> set_up(WindowDefinition const& definition)
    {
        auto failed = [](HRESULT result) -> Result<void> { return make_error(win::hresult_text(result)); };
        HRESULT result = controller->get_CoreWebView2(view.out());
        if (FAILED(result) || !view)
            return failed(FAILED(result) ? result : E_POINTER);

        Ref<ICoreWebView2Settings> settings;
        if (FAILED(result = view->get_Settings(settings.out())) || !settings)
            return failed(FAILED(result) ? result : E_POINTER);
        settings->put_IsScriptEnabled(!definition.scripts_disabled);
        settings->put_IsWebMessageEnabled(TRUE);
        settings->put_AreHostObjectsAllowed(FALSE);
        settings->put_AreDevToolsEnabled(definition.developer_tools.value_or(false));
        settings->put_IsZoomControlEnabled(definition.zoom_hotkeys);
        // Older runtimes lack the autofill switch and keep their default, which is on.
        if (auto autofill = settings.query<ICoreWebView2Settings4>())
            autofill->put_IsGeneralAutofillEnabled(definition.form_autofill);

        if (definition.transparent) {
            if (auto colours = controller.query<ICoreWebView2Controller2>())
                colours->put_DefaultBackgroundColor(Color { 0, 0, 0, 0 });
        }

        std::weak_ptr<State> weak = self;
        Token token_out {};
        auto on = [weak](auto member) {
            return [weak, member](ICoreWebView2*, auto* args) -> HRESULT {
                if (auto state = weak.lock(); state && args)
                    (state.get()->*member)(args);
                return S_OK;
            };
        };
        view->add_WebMessageReceived(
            make_handler<ICoreWebView2WebMessageReceivedEventHandler>(on(&State::on_message)).get(), &token_out);
        view->add_WebResourceRequested(
            make_handler<ICoreWebView2WebResourceRequestedEventHandler>(on(&State::on_resource)).get(), &token_out);
        view->add_NavigationStarting(
            make_handler<ICoreWebView2NavigationStartingEventHandler>(on(&State::on_navigation)).get(), &token_out);
        view->add_NewWindowRequested(
            make_handler<ICoreWebView2NewWindowRequestedEventHandler>(on(&State::on_new_window)).get(), &token_out);
        view->add_PermissionRequested(
            make_handler<ICoreWebView2PermissionRequestedEventHandler>(on(&State::on_permission)).get(), &token_out);
        if (auto frames = view.query<ICoreWebView2_4>()) {
            frames->add_FrameCreated(
                make_handler<ICoreWebView2FrameCreatedEventHandler>(on(&State::on_frame_created)).get(), &token_out);
        }
        install_webview2_downloads(view.get());
        std::wstring filter = win::to_wide(std::string(webview2_app_origin) + "/*");
        if (FAILED(result = view->AddWebResourceRequestedFilter(filter.c_str(), resource_context_all)))
            return failed(result);

        auto noted = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [](HRESULT added, LPCWSTR) -> HRESULT {
                if (FAILED(added))
                    log(LogLevel::error, "the bridge script was not added: " + win::hresult_text(added));
                return S_OK;
            });
        if (FAILED(result = view->AddScriptToExecuteOnDocumentCreated(relay_script(token).c_str(), noted.get())))
            return failed(result);
        if (FAILED(result = view->AddScriptToExecuteOnDocumentCreated(page_script(label).c_str(), noted.get())))
            return failed(result);

        fit();
        controller->put_IsVisible(TRUE);
        navigations.grant(webview2_app_url(definition.page), AddressGrants::Clock::now());
        if (FAILED(result = view->Navigate(win::to_wide(webview2_app_url(definition.page)).c_str())))
            return failed(result);
        return {};
    }

    void fit()
    {
        RECT client {};
        if (controller && parent && GetClientRect(parent, &client))
            controller->put_Bounds(client);
    }

    WebView2FileDrops file_drops;
    TimedGrants capture_grants { capture_grant_lifetime };
    AddressGrants navigations { top_navigation_lifetime };
    std::weak_ptr<State> self;
};

void WebView2View::create(Ref<ICoreWebView2Environment> environment, HWND parent, WindowDefinition const& definition,
    std::string token, WebView2Hooks hooks, Ready ready)
{
    auto state = std::make_shared<State>();
    state->self = state;
    state->parent = parent;
    state->label = definition.label;
    state->token = std::move(token);
    state->hooks = std::move(hooks);
    state->environment = environment;
    auto shared_ready = std::make_shared<Ready>(std::move(ready));
    auto finish = [shared_ready](Result<std::unique_ptr<WebView2View>> result) {
        if (auto answer = std::exchange(*shared_ready, nullptr))
            answer(std::move(result));
    };
    auto handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [state, definition, finish](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
            if (FAILED(result) || !controller) {
                finish(make_error(win::hresult_text(FAILED(result) ? result : E_POINTER)));
                return S_OK;
            }
            state->controller = Ref<ICoreWebView2Controller>::share(controller);
            if (auto set_up = state->set_up(definition); !set_up) {
                state->controller->Close();
                finish(set_up.error());
                return S_OK;
            }
            finish(std::make_unique<WebView2View>(state));
            return S_OK;
        });
    HRESULT started = environment->CreateCoreWebView2Controller(parent, handler.get());
    if (FAILED(started))
        finish(make_error(win::hresult_text(started)));
}

WebView2View::WebView2View(std::shared_ptr<State> state)
    : m_state(std::move(state))
{ }

WebView2View::~WebView2View()
{
    if (m_state->controller)
        m_state->controller->Close();
}

void WebView2View::fit_to_window() { m_state->fit(); }

void WebView2View::window_moved()
{
    if (m_state->controller)
        m_state->controller->NotifyParentWindowPositionChanged();
}

Result<void> WebView2View::deliver_event(std::string const& event, std::string const& payload_json)
{
    // Host events go to our own pages only.
    if (!is_webview2_app_url(m_state->source()))
        return make_error("no page of the app in this window");
    Json message = Json::object();
    message["event"] = event;
    message["payload"] = payload_json;
    m_state->post_json(write_json(message));
    return {};
}

void WebView2View::take_focus()
{
    if (m_state->controller)
        m_state->controller->MoveFocus(move_focus_programmatic);
}

std::string WebView2View::source() const { return m_state->source(); }

} // namespace velmora
