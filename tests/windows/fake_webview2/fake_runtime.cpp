// A stand-in for the WebView2 runtime's embedded-browser library, built as
// EBWebView\x64\EmbeddedBrowserWebView.dll inside a fixed-version folder of the tests. It exports
// the runtime's entry point and answers through the same interfaces, as the runtime would: the
// environment and each controller arrive later, from the thread's message loop; a navigation, a
// message, a request, a new window, a permission, a download, a new title or a page's
// window.close() runs the handlers the program added. It keeps no page: the test plays the page
// through the driver functions (fake_runtime_driver.h) and reads back what the program asked.

#include "fake_webview2/fake_runtime_driver.h"
#include "platform/windows/webview2_interfaces.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace velmora::webview2;

namespace {

std::string utf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::string utf8(wchar_t const* text) { return text ? utf8(std::wstring_view(text)) : std::string(); }

LPWSTR runtime_text(std::wstring const& text)
{
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
    return copy;
}

std::vector<std::string> s_calls;

// In a program the tests started, what it asked is also written to the file that
// VELMORA_FAKE_WEBVIEW2_LOG names, where the test reads it.
void append_to_log(std::string const& line)
{
    static std::wstring const log = [] {
        wchar_t path[MAX_PATH] {};
        DWORD length = GetEnvironmentVariableW(L"VELMORA_FAKE_WEBVIEW2_LOG", path, MAX_PATH);
        return length && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
    }();
    if (!log.empty()) {
        HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            std::string text = line + "\n";
            DWORD written = 0;
            WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
            CloseHandle(file);
        }
    }
}

void record(std::string line)
{
    append_to_log(line);
    s_calls.push_back(std::move(line));
}

// Work the runtime does later, from the message loop, as its completions arrive.
std::map<UINT_PTR, std::function<void()>> s_later;
void later(std::function<void()> work)
{
    UINT_PTR id = SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        auto found = s_later.find(id);
        if (found == s_later.end())
            return;
        auto work = std::move(found->second);
        s_later.erase(found);
        work();
    });
    s_later[id] = std::move(work);
}

// One COM object answering for the interface chain `Ids`; counted, deleted at zero.
template<typename Interface>
class Object : public Interface {
public:
    explicit Object(std::vector<GUID> ids)
        : m_ids(std::move(ids))
    { }
    virtual ~Object() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        bool known = IsEqualIID(id, IID_IUnknown)
            || std::any_of(m_ids.begin(), m_ids.end(), [&](GUID const& own) { return IsEqualIID(id, own); });
        *object = known ? static_cast<Interface*>(this) : nullptr;
        if (!known)
            return E_NOINTERFACE;
        this->AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::vector<GUID> m_ids;
    ULONG m_references { 1 };
};

#define NOT_USED(signature)                                                                                            \
    HRESULT STDMETHODCALLTYPE signature override { return E_NOTIMPL; }

// Handlers the program added, by event.
template<typename Handler>
struct Handlers {
    std::map<std::int64_t, Handler*> added;
    std::int64_t next { 1 };
    HRESULT add(Handler* handler, Token* token)
    {
        if (!handler || !token)
            return E_POINTER;
        handler->AddRef();
        token->value = next;
        added[next++] = handler;
        return S_OK;
    }
    template<typename Sender, typename Args>
    int run(Sender* sender, Args* args)
    {
        int ran = 0;
        for (auto& [token, handler] : added) {
            handler->Invoke(sender, args);
            ++ran;
        }
        return ran;
    }
    ~Handlers()
    {
        for (auto& [token, handler] : added)
            handler->Release();
    }
};

class FakeSettings final : public Object<ICoreWebView2Settings4> {
public:
    FakeSettings()
        : Object({ interface_id<ICoreWebView2Settings>(), interface_id<ICoreWebView2Settings4>() })
    { }
#define SETTING(name)                                                                                                  \
    HRESULT STDMETHODCALLTYPE get_##name(BOOL* value) override                                                         \
    {                                                                                                                  \
        *value = values[#name];                                                                                        \
        return S_OK;                                                                                                   \
    }                                                                                                                  \
    HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override                                                          \
    {                                                                                                                  \
        values[#name] = value;                                                                                         \
        record(std::string("settings " #name "=") + (value ? "1" : "0"));                                              \
        return S_OK;                                                                                                   \
    }
    SETTING(IsScriptEnabled)
    SETTING(IsWebMessageEnabled)
    SETTING(AreDefaultScriptDialogsEnabled)
    SETTING(IsStatusBarEnabled)
    SETTING(AreDevToolsEnabled)
    SETTING(AreDefaultContextMenusEnabled)
    SETTING(AreHostObjectsAllowed)
    SETTING(IsZoomControlEnabled)
    SETTING(IsBuiltInErrorPageEnabled)
    SETTING(AreBrowserAcceleratorKeysEnabled)
    SETTING(IsPasswordAutosaveEnabled)
    SETTING(IsGeneralAutofillEnabled)
#undef SETTING
    NOT_USED(get_UserAgent(LPWSTR*))
    NOT_USED(put_UserAgent(LPCWSTR))
    std::map<std::string, BOOL> values;
};

class FakeResponse final : public Object<ICoreWebView2WebResourceResponse> {
public:
    FakeResponse()
        : Object({ interface_id<ICoreWebView2WebResourceResponse>() })
    { }
    int status { 0 };
    std::string headers;
    std::string body;
};

class FakeRequest final : public Object<ICoreWebView2WebResourceRequest> {
public:
    explicit FakeRequest(std::wstring uri)
        : Object({ interface_id<ICoreWebView2WebResourceRequest>() })
        , uri(std::move(uri))
    { }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override
    {
        *value = runtime_text(uri);
        return S_OK;
    }
    NOT_USED(put_Uri(LPCWSTR))
    HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* value) override
    {
        *value = runtime_text(L"GET");
        return S_OK;
    }
    std::wstring uri;
};

class FakeResourceArgs final : public Object<ICoreWebView2WebResourceRequestedEventArgs> {
public:
    explicit FakeResourceArgs(std::wstring uri)
        : Object({ interface_id<ICoreWebView2WebResourceRequestedEventArgs>() })
        , request(new FakeRequest(std::move(uri)))
    { }
    ~FakeResourceArgs() override
    {
        request->Release();
        if (response)
            response->Release();
    }
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** value) override
    {
        request->AddRef();
        *value = request;
        return S_OK;
    }
    NOT_USED(get_Response(ICoreWebView2WebResourceResponse**))
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override
    {
        if (response)
            response->Release();
        response = static_cast<FakeResponse*>(value);
        response->AddRef();
        return S_OK;
    }
    FakeRequest* request;
    FakeResponse* response { nullptr };
};

// A page's File handed over with a message.
class FakeFile final : public Object<ICoreWebView2File> {
public:
    explicit FakeFile(std::wstring path)
        : Object({ interface_id<ICoreWebView2File>() })
        , path(std::move(path))
    { }
    HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* value) override
    {
        *value = runtime_text(path);
        return S_OK;
    }
    std::wstring path;
};

// The objects a message carried; an item may be null, as the runtime hands over a null of the page.
class FakeObjects final : public Object<ICoreWebView2ObjectCollectionView> {
public:
    explicit FakeObjects(std::vector<IUnknown*> items)
        : Object({ interface_id<ICoreWebView2ObjectCollectionView>() })
        , items(std::move(items))
    { }
    ~FakeObjects() override
    {
        for (auto* item : items) {
            if (item)
                item->Release();
        }
    }
    HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) override
    {
        *value = UINT32(items.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, IUnknown** value) override
    {
        if (index >= items.size())
            return E_INVALIDARG;
        *value = items[index];
        if (*value)
            (*value)->AddRef();
        return S_OK;
    }
    std::vector<IUnknown*> items;
};

class FakeMessageArgs final : public Object<ICoreWebView2WebMessageReceivedEventArgs2> {
public:
    FakeMessageArgs(std::wstring source, std::wstring text, std::vector<IUnknown*> objects = {})
        : Object({ interface_id<ICoreWebView2WebMessageReceivedEventArgs>(),
            interface_id<ICoreWebView2WebMessageReceivedEventArgs2>() })
        , source(std::move(source))
        , text(std::move(text))
        , objects(new FakeObjects(std::move(objects)))
    { }
    ~FakeMessageArgs() override { objects->Release(); }
    HRESULT STDMETHODCALLTYPE get_AdditionalObjects(ICoreWebView2ObjectCollectionView** value) override
    {
        objects->AddRef();
        *value = objects;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override
    {
        *value = runtime_text(source);
        return S_OK;
    }
    NOT_USED(get_WebMessageAsJson(LPWSTR*))
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override
    {
        *value = runtime_text(text);
        return S_OK;
    }
    std::wstring source;
    std::wstring text;
    FakeObjects* objects;
};

class FakeNavigationArgs final : public Object<ICoreWebView2NavigationStartingEventArgs> {
public:
    explicit FakeNavigationArgs(std::wstring uri)
        : Object({ interface_id<ICoreWebView2NavigationStartingEventArgs>() })
        , uri(std::move(uri))
    { }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override
    {
        *value = runtime_text(uri);
        return S_OK;
    }
    NOT_USED(get_IsUserInitiated(BOOL*))
    NOT_USED(get_IsRedirected(BOOL*))
    NOT_USED(get_RequestHeaders(ICoreWebView2HttpRequestHeaders**))
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override
    {
        *value = cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override
    {
        cancel = value;
        return S_OK;
    }
    std::wstring uri;
    BOOL cancel { FALSE };
};

class FakeNewWindowArgs final : public Object<ICoreWebView2NewWindowRequestedEventArgs> {
public:
    explicit FakeNewWindowArgs(std::wstring uri)
        : Object({ interface_id<ICoreWebView2NewWindowRequestedEventArgs>() })
        , uri(std::move(uri))
    { }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override
    {
        *value = runtime_text(uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* window) override
    {
        given_window = window != nullptr;
        return S_OK;
    }
    NOT_USED(get_NewWindow(ICoreWebView2**))
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override
    {
        handled = value;
        return S_OK;
    }
    std::wstring uri;
    BOOL handled { FALSE };
    bool given_window { false };
};

class FakePermissionArgs final : public Object<ICoreWebView2PermissionRequestedEventArgs2> {
public:
    FakePermissionArgs(std::wstring uri, PermissionKind kind)
        : Object({ interface_id<ICoreWebView2PermissionRequestedEventArgs>(),
            interface_id<ICoreWebView2PermissionRequestedEventArgs2>() })
        , uri(std::move(uri))
        , kind(kind)
    { }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* value) override
    {
        *value = runtime_text(uri);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PermissionKind(PermissionKind* value) override
    {
        *value = kind;
        return S_OK;
    }
    NOT_USED(get_IsUserInitiated(BOOL*))
    HRESULT STDMETHODCALLTYPE get_State(PermissionState* value) override
    {
        *value = state;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_State(PermissionState value) override
    {
        state = value;
        return S_OK;
    }
    NOT_USED(GetDeferral(IUnknown**))
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override
    {
        *value = handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override
    {
        handled = value;
        return S_OK;
    }
    std::wstring uri;
    PermissionKind kind;
    PermissionState state { permission_state_default };
    BOOL handled { FALSE };
};

// One frame of a page, as the runtime raises its permission requests on it first.
class FakeFrame final : public Object<ICoreWebView2Frame3> {
public:
    FakeFrame()
        : Object({ interface_id<ICoreWebView2Frame>(), interface_id<ICoreWebView2Frame3>() })
    { }
    NOT_USED(get_Name(LPWSTR*))
    NOT_USED(add_NameChanged(IUnknown*, Token*))
    NOT_USED(remove_NameChanged(Token))
    NOT_USED(AddHostObjectToScriptWithOrigins(LPCWSTR, VARIANT*, UINT32, LPCWSTR*))
    NOT_USED(RemoveHostObjectFromScript(LPCWSTR))
    NOT_USED(add_Destroyed(IUnknown*, Token*))
    NOT_USED(remove_Destroyed(Token))
    NOT_USED(IsDestroyed(BOOL*))
    NOT_USED(add_NavigationStarting(IUnknown*, Token*))
    NOT_USED(remove_NavigationStarting(Token))
    NOT_USED(add_ContentLoading(IUnknown*, Token*))
    NOT_USED(remove_ContentLoading(Token))
    NOT_USED(add_NavigationCompleted(IUnknown*, Token*))
    NOT_USED(remove_NavigationCompleted(Token))
    NOT_USED(add_DOMContentLoaded(IUnknown*, Token*))
    NOT_USED(remove_DOMContentLoaded(Token))
    NOT_USED(ExecuteScript(LPCWSTR, IUnknown*))
    NOT_USED(PostWebMessageAsJson(LPCWSTR))
    NOT_USED(PostWebMessageAsString(LPCWSTR))
    NOT_USED(add_WebMessageReceived(IUnknown*, Token*))
    NOT_USED(remove_WebMessageReceived(Token))
    HRESULT STDMETHODCALLTYPE add_PermissionRequested(
        ICoreWebView2FramePermissionRequestedEventHandler* h, Token* t) override
    {
        return permission.add(h, t);
    }
    NOT_USED(remove_PermissionRequested(Token))

    Handlers<ICoreWebView2FramePermissionRequestedEventHandler> permission;
};

class FakeFrameCreatedArgs final : public Object<ICoreWebView2FrameCreatedEventArgs> {
public:
    explicit FakeFrameCreatedArgs(FakeFrame* frame)
        : Object({ interface_id<ICoreWebView2FrameCreatedEventArgs>() })
        , frame(frame)
    { }
    HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** value) override
    {
        frame->AddRef();
        *value = frame;
        return S_OK;
    }
    FakeFrame* frame;
};

class FakeDownloadOperation final : public Object<ICoreWebView2DownloadOperation> {
public:
    FakeDownloadOperation()
        : Object({ interface_id<ICoreWebView2DownloadOperation>() })
    { }
    NOT_USED(add_BytesReceivedChanged(IUnknown*, Token*))
    NOT_USED(remove_BytesReceivedChanged(Token))
    NOT_USED(add_EstimatedEndTimeChanged(IUnknown*, Token*))
    NOT_USED(remove_EstimatedEndTimeChanged(Token))
    HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler* h, Token* t) override
    {
        return state_changed.add(h, t);
    }
    NOT_USED(remove_StateChanged(Token))
    NOT_USED(get_Uri(LPWSTR*))
    NOT_USED(get_ContentDisposition(LPWSTR*))
    NOT_USED(get_MimeType(LPWSTR*))
    NOT_USED(get_TotalBytesToReceive(INT64*))
    NOT_USED(get_BytesReceived(INT64*))
    NOT_USED(get_EstimatedEndTime(LPWSTR*))
    NOT_USED(get_ResultFilePath(LPWSTR*))
    HRESULT STDMETHODCALLTYPE get_State(DownloadState* value) override
    {
        *value = state;
        return S_OK;
    }
    // The download ends in `end`; answers how many handlers ran.
    int end_in(DownloadState end)
    {
        state = end;
        int ran = 0;
        for (auto& [token, handler] : state_changed.added) {
            handler->Invoke(this, nullptr);
            ++ran;
        }
        return ran;
    }
    DownloadState state { download_in_progress };
    Handlers<ICoreWebView2StateChangedEventHandler> state_changed;
};

class FakeDownloadArgs final : public Object<ICoreWebView2DownloadStartingEventArgs> {
public:
    explicit FakeDownloadArgs(std::wstring path)
        : Object({ interface_id<ICoreWebView2DownloadStartingEventArgs>() })
        , path(std::move(path))
    { }
    ~FakeDownloadArgs() override { operation->Release(); }
    HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** value) override
    {
        operation->AddRef();
        *value = operation;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* value) override
    {
        *value = cancel;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override
    {
        cancel = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* value) override
    {
        *value = runtime_text(path);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR value) override
    {
        path = value ? value : L"";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Handled(BOOL* value) override
    {
        *value = handled;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override
    {
        handled = value;
        return S_OK;
    }
    std::wstring path;
    BOOL cancel { FALSE };
    BOOL handled { FALSE };
    FakeDownloadOperation* operation { new FakeDownloadOperation };
};

class FakeWebView final : public Object<ICoreWebView2_4> {
public:
    FakeWebView()
        : Object({ interface_id<ICoreWebView2>(), interface_id<ICoreWebView2_4>() })
    { }
    ~FakeWebView() override
    {
        settings->Release();
        if (last_download)
            last_download->Release();
    }

    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** value) override
    {
        settings->AddRef();
        *value = settings;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override
    {
        *value = runtime_text(source);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override
    {
        record("navigate " + utf8(uri));
        navigate(uri);
        return S_OK;
    }
    NOT_USED(NavigateToString(LPCWSTR))
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h, Token* t) override
    {
        return navigation.add(h, t);
    }
    NOT_USED(remove_NavigationStarting(Token))
    NOT_USED(add_ContentLoading(IUnknown*, Token*))
    NOT_USED(remove_ContentLoading(Token))
    NOT_USED(add_SourceChanged(IUnknown*, Token*))
    NOT_USED(remove_SourceChanged(Token))
    NOT_USED(add_HistoryChanged(IUnknown*, Token*))
    NOT_USED(remove_HistoryChanged(Token))
    NOT_USED(add_NavigationCompleted(IUnknown*, Token*))
    NOT_USED(remove_NavigationCompleted(Token))
    NOT_USED(add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler*, Token*))
    NOT_USED(remove_FrameNavigationStarting(Token))
    NOT_USED(add_FrameNavigationCompleted(IUnknown*, Token*))
    NOT_USED(remove_FrameNavigationCompleted(Token))
    NOT_USED(add_ScriptDialogOpening(IUnknown*, Token*))
    NOT_USED(remove_ScriptDialogOpening(Token))
    HRESULT STDMETHODCALLTYPE add_PermissionRequested(
        ICoreWebView2PermissionRequestedEventHandler* h, Token* t) override
    {
        return permission.add(h, t);
    }
    NOT_USED(remove_PermissionRequested(Token))
    NOT_USED(add_ProcessFailed(IUnknown*, Token*))
    NOT_USED(remove_ProcessFailed(Token))
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
        LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override
    {
        scripts.push_back(utf8(script));
        std::wstring id = std::to_wstring(scripts.size());
        if (handler) {
            handler->AddRef();
            later([handler, id] {
                handler->Invoke(S_OK, id.c_str());
                handler->Release();
            });
        }
        return S_OK;
    }
    NOT_USED(RemoveScriptToExecuteOnDocumentCreated(LPCWSTR))
    NOT_USED(ExecuteScript(LPCWSTR, IUnknown*))
    NOT_USED(CapturePreview(int, IStream*, IUnknown*))
    NOT_USED(Reload())
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override
    {
        // Only in the log, as "posted <page> <message>": the tests in this process read a view's
        // own list, and its calls stay what the program asked.
        append_to_log("posted " + utf8(source) + " " + utf8(json));
        posted.push_back(utf8(json));
        return S_OK;
    }
    NOT_USED(PostWebMessageAsString(LPCWSTR))
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h, Token* t) override
    {
        return message.add(h, t);
    }
    NOT_USED(remove_WebMessageReceived(Token))
    NOT_USED(CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR, IUnknown*))
    NOT_USED(get_BrowserProcessId(UINT32*))
    NOT_USED(get_CanGoBack(BOOL*))
    NOT_USED(get_CanGoForward(BOOL*))
    NOT_USED(GoBack())
    NOT_USED(GoForward())
    NOT_USED(GetDevToolsProtocolEventReceiver(LPCWSTR, IUnknown**))
    NOT_USED(Stop())
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h, Token* t) override
    {
        return new_window.add(h, t);
    }
    NOT_USED(remove_NewWindowRequested(Token))
    HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(
        ICoreWebView2DocumentTitleChangedEventHandler* h, Token* t) override
    {
        return title_changed.add(h, t);
    }
    NOT_USED(remove_DocumentTitleChanged(Token))
    HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* value) override
    {
        *value = runtime_text(title);
        return S_OK;
    }
    NOT_USED(AddHostObjectToScript(LPCWSTR, VARIANT*))
    NOT_USED(RemoveHostObjectFromScript(LPCWSTR))
    NOT_USED(OpenDevToolsWindow())
    NOT_USED(add_ContainsFullScreenElementChanged(IUnknown*, Token*))
    NOT_USED(remove_ContainsFullScreenElementChanged(Token))
    NOT_USED(get_ContainsFullScreenElement(BOOL*))
    HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
        ICoreWebView2WebResourceRequestedEventHandler* h, Token* t) override
    {
        return resource.add(h, t);
    }
    NOT_USED(remove_WebResourceRequested(Token))
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, WebResourceContext context) override
    {
        record("filter " + utf8(uri) + " " + std::to_string(int(context)));
        filters.push_back(uri);
        return S_OK;
    }
    NOT_USED(RemoveWebResourceRequestedFilter(LPCWSTR, WebResourceContext))
    HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(
        ICoreWebView2WindowCloseRequestedEventHandler* h, Token* t) override
    {
        return close_requested.add(h, t);
    }
    NOT_USED(remove_WindowCloseRequested(Token))
    NOT_USED(add_WebResourceResponseReceived(IUnknown*, Token*))
    NOT_USED(remove_WebResourceResponseReceived(Token))
    NOT_USED(NavigateWithWebResourceRequest(IUnknown*))
    NOT_USED(add_DOMContentLoaded(IUnknown*, Token*))
    NOT_USED(remove_DOMContentLoaded(Token))
    NOT_USED(get_CookieManager(IUnknown**))
    NOT_USED(get_Environment(ICoreWebView2Environment**))
    NOT_USED(TrySuspend(IUnknown*))
    NOT_USED(Resume())
    NOT_USED(get_IsSuspended(BOOL*))
    NOT_USED(SetVirtualHostNameToFolderMapping(LPCWSTR, LPCWSTR, int))
    NOT_USED(ClearVirtualHostNameToFolderMapping(LPCWSTR))
    HRESULT STDMETHODCALLTYPE add_FrameCreated(ICoreWebView2FrameCreatedEventHandler* h, Token* t) override
    {
        return frame_created.add(h, t);
    }
    NOT_USED(remove_FrameCreated(Token))
    HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* h, Token* t) override
    {
        return download.add(h, t);
    }

    // As the runtime: the handlers may cancel; otherwise the view shows the address.
    bool navigate(std::wstring const& uri)
    {
        auto* args = new FakeNavigationArgs(uri);
        navigation.run(this, args);
        bool cancelled = args->cancel;
        args->Release();
        if (!cancelled)
            source = uri;
        return cancelled;
    }

    // A filter "<prefix>*" matches every address that starts with the prefix.
    bool filtered(std::wstring const& uri) const
    {
        return std::any_of(filters.begin(), filters.end(), [&](std::wstring const& filter) {
            return !filter.empty() && filter.back() == L'*' && uri.starts_with(filter.substr(0, filter.size() - 1));
        });
    }

    FakeSettings* settings { new FakeSettings };
    // The environment that made the view (1 for the first), the window it was made in and whether
    // its controller was closed.
    int environment { 0 };
    HWND parent { nullptr };
    bool closed { false };
    std::wstring source { L"about:blank" };
    std::wstring title;
    std::vector<std::string> scripts;
    std::vector<std::string> posted;
    std::vector<std::wstring> filters;
    Handlers<ICoreWebView2NavigationStartingEventHandler> navigation;
    Handlers<ICoreWebView2PermissionRequestedEventHandler> permission;
    Handlers<ICoreWebView2WebMessageReceivedEventHandler> message;
    Handlers<ICoreWebView2NewWindowRequestedEventHandler> new_window;
    Handlers<ICoreWebView2WebResourceRequestedEventHandler> resource;
    Handlers<ICoreWebView2DocumentTitleChangedEventHandler> title_changed;
    Handlers<ICoreWebView2WindowCloseRequestedEventHandler> close_requested;
    Handlers<ICoreWebView2DownloadStartingEventHandler> download;
    Handlers<ICoreWebView2FrameCreatedEventHandler> frame_created;
    FakeDownloadOperation* last_download { nullptr };
};

int index_of(FakeWebView const* view);

class FakeController final : public Object<ICoreWebView2Controller2> {
public:
    FakeController()
        : Object({ interface_id<ICoreWebView2Controller>(), interface_id<ICoreWebView2Controller2>() })
    { }
    ~FakeController() override { view->Release(); }

    NOT_USED(get_IsVisible(BOOL*))
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override
    {
        record(std::string("visible ") + (visible ? "1" : "0"));
        return S_OK;
    }
    NOT_USED(get_Bounds(RECT*))
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override
    {
        record(
            "bounds " + std::to_string(bounds.right - bounds.left) + "x" + std::to_string(bounds.bottom - bounds.top));
        return S_OK;
    }
    NOT_USED(get_ZoomFactor(double*))
    NOT_USED(put_ZoomFactor(double))
    NOT_USED(add_ZoomFactorChanged(IUnknown*, Token*))
    NOT_USED(remove_ZoomFactorChanged(Token))
    NOT_USED(SetBoundsAndZoomFactor(RECT, double))
    HRESULT STDMETHODCALLTYPE MoveFocus(MoveFocusReason reason) override
    {
        record("move-focus view=" + std::to_string(index_of(view)) + " reason=" + std::to_string(int(reason)));
        return S_OK;
    }
    NOT_USED(add_MoveFocusRequested(IUnknown*, Token*))
    NOT_USED(remove_MoveFocusRequested(Token))
    NOT_USED(add_GotFocus(IUnknown*, Token*))
    NOT_USED(remove_GotFocus(Token))
    NOT_USED(add_LostFocus(IUnknown*, Token*))
    NOT_USED(remove_LostFocus(Token))
    NOT_USED(add_AcceleratorKeyPressed(IUnknown*, Token*))
    NOT_USED(remove_AcceleratorKeyPressed(Token))
    NOT_USED(get_ParentWindow(HWND*))
    NOT_USED(put_ParentWindow(HWND))
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close() override
    {
        view->closed = true;
        record("close");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** value) override
    {
        view->AddRef();
        *value = view;
        return S_OK;
    }
    NOT_USED(get_DefaultBackgroundColor(Color*))
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(Color color) override
    {
        record("background alpha=" + std::to_string(int(color.a)));
        return S_OK;
    }

    FakeWebView* view { new FakeWebView };
};

// Views the program made, kept for the driver for the whole run.
std::vector<FakeWebView*> s_views;

FakeWebView* view_at(int index) { return index >= 0 && index < int(s_views.size()) ? s_views[index] : nullptr; }

int s_environments = 0;
int index_of(FakeWebView const* view)
{
    auto found = std::find(s_views.begin(), s_views.end(), view);
    return found == s_views.end() ? -1 : int(found - s_views.begin());
}

class FakeEnvironment final : public Object<ICoreWebView2Environment> {
public:
    FakeEnvironment()
        : Object({ interface_id<ICoreWebView2Environment>() })
        , number(++s_environments)
    { }
    int const number;
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override
    {
        if (!IsWindow(parent))
            return E_INVALIDARG;
        record("controller");
        handler->AddRef();
        later([handler, parent, number = number] {
            auto* controller = new FakeController;
            controller->view->environment = number;
            controller->view->parent = parent;
            controller->view->AddRef();
            s_views.push_back(controller->view);
            handler->Invoke(S_OK, controller);
            controller->Release();
            handler->Release();
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(
        IStream* content, int status, LPCWSTR, LPCWSTR headers, ICoreWebView2WebResourceResponse** response) override
    {
        auto* made = new FakeResponse;
        made->status = status;
        made->headers = utf8(headers);
        if (content) {
            char buffer[4096];
            ULONG read = 0;
            while (SUCCEEDED(content->Read(buffer, sizeof buffer, &read)) && read > 0)
                made->body.append(buffer, read);
        }
        *response = made;
        return S_OK;
    }
};

int copy_out(std::string const& text, char* buffer, int size)
{
    if (buffer && size > 0) {
        int n = std::min(int(text.size()), size - 1);
        std::copy(text.begin(), text.begin() + n, buffer);
        buffer[n] = '\0';
    }
    return int(text.size());
}

std::string joined(std::vector<std::string> const& lines, std::string const& between = "\n")
{
    std::string text;
    for (auto const& line : lines)
        text += line + between;
    return text;
}

} // namespace

extern "C" {

__declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(BOOL, int runtime_kind,
    LPCWSTR user_data_folder, IUnknown*, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
{
    if (!handler)
        return E_POINTER;
    record("environment kind=" + std::to_string(runtime_kind) + " data=" + utf8(user_data_folder));
    handler->AddRef();
    later([handler] {
        auto* environment = new FakeEnvironment;
        handler->Invoke(S_OK, environment);
        environment->Release();
        handler->Release();
    });
    return S_OK;
}

__declspec(dllexport) int fake_read(char const* what, int index, char* buffer, int size)
{
    std::string kind = what ? what : "";
    if (kind == "calls")
        return copy_out(joined(s_calls), buffer, size);
    auto* view = view_at(index);
    if (!view)
        return -1;
    if (kind == "posted")
        return copy_out(joined(view->posted), buffer, size);
    if (kind == "scripts")
        return copy_out(joined(view->scripts, "\n----\n"), buffer, size);
    if (kind == "source")
        return copy_out(utf8(view->source), buffer, size);
    if (kind == "environment")
        return copy_out(std::to_string(view->environment), buffer, size);
    if (kind == "parent")
        return copy_out(std::to_string(reinterpret_cast<std::uintptr_t>(view->parent)), buffer, size);
    if (kind == "closed")
        return copy_out(view->closed ? "1" : "0", buffer, size);
    return -1;
}

// The top document changed without a navigation the program saw (a redirect, say).
__declspec(dllexport) int fake_set_source(int index, wchar_t const* uri)
{
    auto* view = view_at(index);
    if (!view)
        return -1;
    view->source = uri;
    return 0;
}

__declspec(dllexport) int fake_view_count() { return int(s_views.size()); }

__declspec(dllexport) int fake_message(int index, wchar_t const* source, wchar_t const* text)
{
    auto* view = view_at(index);
    if (!view)
        return -1;
    auto* args = new FakeMessageArgs(source, text);
    int ran = view->message.run(view, args);
    args->Release();
    return ran;
}

__declspec(dllexport) int fake_message_with_files(
    int index, wchar_t const* source, wchar_t const* text, wchar_t const* const* files, int count, int from_frame)
{
    auto* view = view_at(index);
    if (!view)
        return -1;
    // The runtime raises a frame's message on that frame's own object, never on the view's.
    if (from_frame)
        return 0;
    std::vector<IUnknown*> objects;
    for (int i = 0; i < count; ++i)
        objects.push_back(files[i] ? static_cast<ICoreWebView2File*>(new FakeFile(files[i])) : nullptr);
    auto* args = new FakeMessageArgs(source, text, std::move(objects));
    int ran = view->message.run(view, args);
    args->Release();
    return ran;
}

__declspec(dllexport) int fake_request(
    int index, wchar_t const* uri, int* status, char* headers, int headers_size, char* body, int body_size)
{
    auto* view = view_at(index);
    if (!view || !view->filtered(uri))
        return 0;
    auto* args = new FakeResourceArgs(uri);
    view->resource.run(view, args);
    int answered = 0;
    if (args->response) {
        *status = args->response->status;
        copy_out(args->response->headers, headers, headers_size);
        copy_out(args->response->body, body, body_size);
        answered = 1;
    }
    args->Release();
    return answered;
}

__declspec(dllexport) int fake_navigate(int index, wchar_t const* uri)
{
    auto* view = view_at(index);
    return view ? int(view->navigate(uri)) : -1;
}

__declspec(dllexport) int fake_new_window(int index, wchar_t const* uri)
{
    auto* view = view_at(index);
    if (!view)
        return -1;
    auto* args = new FakeNewWindowArgs(uri);
    view->new_window.run(view, args);
    int refused = args->handled && !args->given_window;
    args->Release();
    return refused;
}

__declspec(dllexport) int fake_permission(int index, wchar_t const* uri, int kind, int from_frame)
{
    auto* view = view_at(index);
    if (!view)
        return -1;
    auto* args = new FakePermissionArgs(uri, PermissionKind(kind));
    // A frame's request goes first to the frame, which the program heard of when it came to be;
    // the view hears of it only when no handler of the frame took it.
    if (from_frame) {
        auto* frame = new FakeFrame;
        auto* created = new FakeFrameCreatedArgs(frame);
        view->frame_created.run(view, created);
        created->Release();
        frame->permission.run(frame, static_cast<ICoreWebView2PermissionRequestedEventArgs2*>(args));
        frame->Release();
    }
    if (!args->handled)
        view->permission.run(view, args);
    int state = args->state;
    args->Release();
    return state;
}

__declspec(dllexport) int fake_download(int index, wchar_t const* suggested, char* path, int size)
{
    auto* view = view_at(index);
    if (!view)
        return -1;
    auto* args = new FakeDownloadArgs(suggested);
    view->download.run(view, args);
    if (view->last_download)
        view->last_download->Release();
    view->last_download = args->operation;
    view->last_download->AddRef();
    int answer = (args->handled ? 1 : 0) | (args->cancel ? 2 : 0);
    copy_out(utf8(args->path), path, size);
    args->Release();
    return answer;
}

__declspec(dllexport) int fake_download_end(int index, int state)
{
    auto* view = view_at(index);
    if (!view || !view->last_download)
        return -1;
    return view->last_download->end_in(DownloadState(state));
}

__declspec(dllexport) int fake_set_title(int index, wchar_t const* title)
{
    auto* view = view_at(index);
    if (!view)
        return -1;
    view->title = title;
    return view->title_changed.run(view, static_cast<IUnknown*>(nullptr));
}

__declspec(dllexport) int fake_close_request(int index)
{
    auto* view = view_at(index);
    return view ? view->close_requested.run(view, static_cast<IUnknown*>(nullptr)) : -1;
}

} // extern "C"
