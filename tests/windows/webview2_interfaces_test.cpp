// The WebView2 declarations against Microsoft's published facts, written down a second time here:
// each interface id as the reference pages print it, and the vtable slot of every method the
// program calls or implements (IUnknown's three first). A slot out of place would call another
// method of the runtime without any error, so each is checked.

#include "platform/windows/webview2_interfaces.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace velmora::webview2 {
namespace {

std::string guid_text(GUID const& id)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
        static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
        id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

TEST(WebView2Interfaces, InterfaceIdsAreThePublishedOnes)
{
    struct Case {
        char const* name;
        GUID declared;
        char const* published;
    };
#define CASE(name, text) { #name, interface_id<name>(), text }
    Case const cases[] = {
        CASE(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d"),
        CASE(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, "6c4819f3-c9b7-4260-8127-c9f5bde7f68c"),
        CASE(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, "b99369f3-9b11-47b5-bc6f-8e7895fcea17"),
        CASE(ICoreWebView2WebMessageReceivedEventHandler, "57213f19-00e6-49fa-8e07-898ea01ecbd2"),
        CASE(ICoreWebView2WebResourceRequestedEventHandler, "ab00b74c-15f1-4646-80e8-e76341d25d71"),
        CASE(ICoreWebView2NavigationStartingEventHandler, "9adbe429-f36d-432b-9ddc-f8881fbd76e3"),
        CASE(ICoreWebView2NewWindowRequestedEventHandler, "d4c185fe-c81c-4989-97af-2d3fa7ab5651"),
        CASE(ICoreWebView2PermissionRequestedEventHandler, "15e1c6a3-c72a-4df3-91d7-d097fbec6bfd"),
        CASE(ICoreWebView2DownloadStartingEventHandler, "efedc989-c396-41ca-83f7-07f845a55724"),
        CASE(ICoreWebView2FrameCreatedEventHandler, "38059770-9baa-11eb-a8b3-0242ac130003"),
        CASE(ICoreWebView2FramePermissionRequestedEventHandler, "845d0edd-8bd8-429b-9915-4821789f23e9"),
        CASE(ICoreWebView2PermissionRequestedEventArgs2, "74d7127f-9de6-4200-8734-42d6fb4ff741"),
        CASE(ICoreWebView2FrameCreatedEventArgs, "4d6e7b5e-9baa-11eb-a8b3-0242ac130003"),
        CASE(ICoreWebView2Frame, "f1131a5e-9ba9-11eb-a8b3-0242ac130003"),
        CASE(ICoreWebView2Frame3, "b50d82cc-cc28-481d-9614-cb048895e6a0"),
        CASE(ICoreWebView2StateChangedEventHandler, "81336594-7ede-4ba9-bf71-acf0a95b58dd"),
        CASE(ICoreWebView2DocumentTitleChangedEventHandler, "f5f2b923-953e-4042-9f95-f3a118e1afd4"),
        CASE(ICoreWebView2WindowCloseRequestedEventHandler, "5c19e9e0-092f-486b-affa-ca8231913039"),
        CASE(ICoreWebView2EnvironmentOptions, "2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5"),
        CASE(ICoreWebView2Environment, "b96d755e-0319-4e92-a296-23436f46a1fc"),
        CASE(ICoreWebView2Controller, "4d00c0d1-9434-4eb6-8078-8697a560334f"),
        CASE(ICoreWebView2Controller2, "c979903e-d4ca-4228-92eb-47ee3fa96eab"),
        CASE(ICoreWebView2Settings, "e562e4f0-d7fa-43ac-8d71-c05150499f00"),
        CASE(ICoreWebView2Settings4, "cb56846c-4168-4d53-b04f-03b6d6796ff2"),
        CASE(ICoreWebView2, "76eceacb-0462-4d94-ac83-423a6793775e"),
        CASE(ICoreWebView2_4, "20d02d59-6df2-42dc-bd06-f98a694b1302"),
        CASE(ICoreWebView2WebMessageReceivedEventArgs, "0f99a40c-e962-4207-9e92-e3d542eff849"),
        CASE(ICoreWebView2WebMessageReceivedEventArgs2, "06fc7ab7-c90c-4297-9389-33ca01cf6d5e"),
        CASE(ICoreWebView2ObjectCollectionView, "0f36fd87-4f69-4415-98da-888f89fb9a33"),
        CASE(ICoreWebView2File, "f2c19559-6bc1-4583-a757-90021be9afec"),
        CASE(ICoreWebView2WebResourceRequestedEventArgs, "453e667f-12c7-49d4-be6d-ddbe7956f57a"),
        CASE(ICoreWebView2WebResourceRequest, "97055cd4-512c-4264-8b5f-e3f446cea6a5"),
        CASE(ICoreWebView2WebResourceResponse, "aafcc94f-fa27-48fd-97df-830ef75aaec9"),
        CASE(ICoreWebView2NavigationStartingEventArgs, "5b495469-e119-438a-9b18-7604f25f2e49"),
        CASE(ICoreWebView2NewWindowRequestedEventArgs, "34acb11c-fc37-4418-9132-f9c21d1eafb9"),
        CASE(ICoreWebView2PermissionRequestedEventArgs, "973ae2ef-ff18-4894-8fb2-3c758f046810"),
        CASE(ICoreWebView2DownloadOperation, "3d6b6cf2-afe1-44c7-a995-c65117714336"),
        CASE(ICoreWebView2DownloadStartingEventArgs, "e99bbe21-43e9-4544-a732-282764eafa60"),
    };
#undef CASE
    for (auto const& c : cases)
        EXPECT_EQ(guid_text(c.declared), c.published) << c.name;
}

// The vtable slot of a virtual method, from the compiler's own pointer to it: in the Itanium C++ ABI
// that MinGW's g++ follows, a pointer to a virtual member holds one plus the slot's byte offset.
template<typename Method>
std::ptrdiff_t slot_of(Method method)
{
    static_assert(sizeof(Method) >= sizeof(std::ptrdiff_t));
    std::ptrdiff_t raw = 0;
    std::memcpy(&raw, &method, sizeof raw);
    return (raw - 1) / std::ptrdiff_t(sizeof(void*));
}

TEST(WebView2Interfaces, MethodsSitInTheirPublishedSlots)
{
    struct Case {
        char const* name;
        std::ptrdiff_t declared;
        std::ptrdiff_t published;
    };
#define CASE(interface, method, slot) { #interface "::" #method, slot_of(&interface::method), slot }
    Case const cases[] = {
        CASE(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 3),
        CASE(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke, 3),
        CASE(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, Invoke, 3),
        CASE(ICoreWebView2WebMessageReceivedEventHandler, Invoke, 3),
        CASE(ICoreWebView2WebResourceRequestedEventHandler, Invoke, 3),
        CASE(ICoreWebView2NavigationStartingEventHandler, Invoke, 3),
        CASE(ICoreWebView2NewWindowRequestedEventHandler, Invoke, 3),
        CASE(ICoreWebView2PermissionRequestedEventHandler, Invoke, 3),
        CASE(ICoreWebView2DownloadStartingEventHandler, Invoke, 3),
        CASE(ICoreWebView2FrameCreatedEventHandler, Invoke, 3),
        CASE(ICoreWebView2FramePermissionRequestedEventHandler, Invoke, 3),
        CASE(ICoreWebView2StateChangedEventHandler, Invoke, 3),
        CASE(ICoreWebView2DocumentTitleChangedEventHandler, Invoke, 3),
        CASE(ICoreWebView2WindowCloseRequestedEventHandler, Invoke, 3),

        CASE(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments, 3),
        CASE(ICoreWebView2EnvironmentOptions, get_Language, 5),
        CASE(ICoreWebView2EnvironmentOptions, get_TargetCompatibleBrowserVersion, 7),
        CASE(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount, 10),

        CASE(ICoreWebView2Environment, CreateCoreWebView2Controller, 3),
        CASE(ICoreWebView2Environment, CreateWebResourceResponse, 4),

        CASE(ICoreWebView2Controller, put_IsVisible, 4),
        CASE(ICoreWebView2Controller, put_Bounds, 6),
        CASE(ICoreWebView2Controller, MoveFocus, 12),
        CASE(ICoreWebView2Controller, NotifyParentWindowPositionChanged, 23),
        CASE(ICoreWebView2Controller, Close, 24),
        CASE(ICoreWebView2Controller, get_CoreWebView2, 25),
        CASE(ICoreWebView2Controller2, put_DefaultBackgroundColor, 27),

        CASE(ICoreWebView2Settings, put_IsScriptEnabled, 4),
        CASE(ICoreWebView2Settings, put_IsWebMessageEnabled, 6),
        CASE(ICoreWebView2Settings, put_IsStatusBarEnabled, 10),
        CASE(ICoreWebView2Settings, put_AreDevToolsEnabled, 12),
        CASE(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled, 14),
        CASE(ICoreWebView2Settings, put_AreHostObjectsAllowed, 16),
        CASE(ICoreWebView2Settings, put_IsZoomControlEnabled, 18),
        CASE(ICoreWebView2Settings4, put_IsGeneralAutofillEnabled, 28),

        CASE(ICoreWebView2, get_Settings, 3),
        CASE(ICoreWebView2, get_Source, 4),
        CASE(ICoreWebView2, Navigate, 5),
        CASE(ICoreWebView2, add_NavigationStarting, 7),
        CASE(ICoreWebView2, add_PermissionRequested, 23),
        CASE(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 27),
        CASE(ICoreWebView2, PostWebMessageAsJson, 32),
        CASE(ICoreWebView2, add_WebMessageReceived, 34),
        CASE(ICoreWebView2, add_NewWindowRequested, 44),
        CASE(ICoreWebView2, add_DocumentTitleChanged, 46),
        CASE(ICoreWebView2, get_DocumentTitle, 48),
        CASE(ICoreWebView2, add_WebResourceRequested, 55),
        CASE(ICoreWebView2, AddWebResourceRequestedFilter, 57),
        CASE(ICoreWebView2, add_WindowCloseRequested, 59),
        CASE(ICoreWebView2_4, add_FrameCreated, 73),
        CASE(ICoreWebView2_4, add_DownloadStarting, 75),
        CASE(ICoreWebView2FrameCreatedEventArgs, get_Frame, 3),
        CASE(ICoreWebView2Frame3, add_PermissionRequested, 24),

        CASE(ICoreWebView2WebMessageReceivedEventArgs, get_Source, 3),
        CASE(ICoreWebView2WebMessageReceivedEventArgs, get_WebMessageAsJson, 4),
        CASE(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString, 5),
        CASE(ICoreWebView2WebMessageReceivedEventArgs2, get_AdditionalObjects, 6),
        CASE(ICoreWebView2ObjectCollectionView, get_Count, 3),
        CASE(ICoreWebView2ObjectCollectionView, GetValueAtIndex, 4),
        CASE(ICoreWebView2File, get_Path, 3),
        CASE(ICoreWebView2WebResourceRequestedEventArgs, get_Request, 3),
        CASE(ICoreWebView2WebResourceRequestedEventArgs, put_Response, 5),
        CASE(ICoreWebView2WebResourceRequest, get_Uri, 3),
        CASE(ICoreWebView2WebResourceRequest, get_Method, 5),
        CASE(ICoreWebView2NavigationStartingEventArgs, get_Uri, 3),
        CASE(ICoreWebView2NavigationStartingEventArgs, put_Cancel, 8),
        CASE(ICoreWebView2NewWindowRequestedEventArgs, get_Uri, 3),
        CASE(ICoreWebView2NewWindowRequestedEventArgs, put_Handled, 6),
        CASE(ICoreWebView2PermissionRequestedEventArgs, get_Uri, 3),
        CASE(ICoreWebView2PermissionRequestedEventArgs, get_PermissionKind, 4),
        CASE(ICoreWebView2PermissionRequestedEventArgs, put_State, 7),
        CASE(ICoreWebView2PermissionRequestedEventArgs2, put_Handled, 10),
        CASE(ICoreWebView2DownloadStartingEventArgs, get_DownloadOperation, 3),
        CASE(ICoreWebView2DownloadStartingEventArgs, put_Cancel, 5),
        CASE(ICoreWebView2DownloadStartingEventArgs, get_ResultFilePath, 6),
        CASE(ICoreWebView2DownloadStartingEventArgs, put_ResultFilePath, 7),
        CASE(ICoreWebView2DownloadStartingEventArgs, put_Handled, 9),
        CASE(ICoreWebView2DownloadOperation, add_StateChanged, 7),
        CASE(ICoreWebView2DownloadOperation, get_ResultFilePath, 15),
        CASE(ICoreWebView2DownloadOperation, get_State, 16),
    };
#undef CASE
    for (auto const& c : cases)
        EXPECT_EQ(c.declared, c.published) << c.name;
}

} // namespace
} // namespace velmora::webview2
