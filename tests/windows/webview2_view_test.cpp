// The three windows' web views against the stand-in runtime in a fixed-version folder: what the
// program asks of the runtime when it makes them, and how a view answers the page's requests, its
// calls, its navigations, its new windows (pop-ups among them), its permission requests and its
// downloads; in a shell window, how it takes the keyboard focus and reports the files dropped onto
// its page.

#include "fake_webview2/fake_runtime_driver.h"
#include "platform/bridge_envelope.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/windows/webview2_downloads.h"
#include "platform/windows/webview2_loader.h"
#include "platform/windows/webview2_view.h"
#include "platform/windows/win_text.h"
#include "startup/config/security_policy.h"
#include "startup/config/window_definition.h"
#include "support/windows_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>

namespace velmora {

AssetTable fixture_asset_table();

namespace {

constexpr char token[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The driver functions of the loaded stand-in library.
struct Driver {
    FakeReadFunction read;
    FakeViewCountFunction view_count;
    FakeMessageFunction message;
    FakeRequestFunction request;
    FakeNavigateFunction navigate;
    FakeNewWindowFunction new_window;
    FakePermissionFunction permission;
    FakeDownloadFunction download;
    FakeDownloadEndFunction download_end;
    FakeSetTitleFunction set_title;
    FakeCloseRequestFunction close_request;
    FakeMessageWithFilesFunction message_with_files;

    std::string text(char const* what, int view = 0) const
    {
        int size = read(what, view, nullptr, 0);
        if (size < 0)
            return "(no view)";
        std::string out(std::size_t(size) + 1, '\0');
        read(what, view, out.data(), size + 1);
        out.resize(std::size_t(size));
        return out;
    }
};

Driver driver_of(std::filesystem::path const& library)
{
    HMODULE module = GetModuleHandleW(library.c_str());
    auto find = [&](char const* name) { return reinterpret_cast<void (*)()>(GetProcAddress(module, name)); };
    return Driver { reinterpret_cast<FakeReadFunction>(find("fake_read")),
        reinterpret_cast<FakeViewCountFunction>(find("fake_view_count")),
        reinterpret_cast<FakeMessageFunction>(find("fake_message")),
        reinterpret_cast<FakeRequestFunction>(find("fake_request")),
        reinterpret_cast<FakeNavigateFunction>(find("fake_navigate")),
        reinterpret_cast<FakeNewWindowFunction>(find("fake_new_window")),
        reinterpret_cast<FakePermissionFunction>(find("fake_permission")),
        reinterpret_cast<FakeDownloadFunction>(find("fake_download")),
        reinterpret_cast<FakeDownloadEndFunction>(find("fake_download_end")),
        reinterpret_cast<FakeSetTitleFunction>(find("fake_set_title")),
        reinterpret_cast<FakeCloseRequestFunction>(find("fake_close_request")),
        reinterpret_cast<FakeMessageWithFilesFunction>(find("fake_message_with_files")) };
}

// Runs the thread's messages until `done` holds; the runtime's completions come through them.
void pump_until(std::function<bool()> const& done)
{
    MSG message;
    while (!done() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Runs the thread's messages until `done` holds or `limit` passes; answers whether it held.
bool pump_for(std::function<bool()> const& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    auto const end = std::chrono::steady_clock::now() + limit;
    MSG message;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
    return true;
}

// Lets the work the runtime left for later run.
void pump_a_while()
{
    pump_for([] { return false; }, std::chrono::milliseconds(200));
}

// Runs the messages already waiting, such as an activation's.
void pump_messages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

struct Answer {
    int status { 0 };
    std::string headers;
    std::string body;
};

// One process-wide environment over the stand-in, three views in windows of their own, as the
// program makes them: made once, since the runtime's library stays loaded.
class WebView2Views : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_world = new World;
        World& world = *s_world;
        WebView2Search search;
        search.fixed_folder = std::filesystem::path(VELMORA_FAKE_WEBVIEW2_FOLDER).wstring();
        auto runtime = find_webview2_runtime(search);
        ASSERT_TRUE(runtime);
        world.data_folder = world.folder.path() / "Velmora" / "WebView2";
        std::filesystem::create_directories(world.data_folder);
        std::optional<Result<webview2::Ref<webview2::ICoreWebView2Environment>>> environment;
        create_webview2_environment(*runtime, world.data_folder, [&](auto made) { environment = std::move(made); });
        pump_until([&] { return environment.has_value(); });
        ASSERT_TRUE(*environment) << environment->error().text;
        world.environment = environment->value();
        world.driver = driver_of(webview2_library_path(runtime->folder));

        WNDCLASSW window_class {};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"VelmoraWebViewTest";
        RegisterClassW(&window_class);
        for (auto const& definition : window_definitions()) {
            HWND window = CreateWindowExW(0, L"VelmoraWebViewTest", L"", WS_OVERLAPPEDWINDOW, 0, 0,
                int(definition.width), int(definition.height), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            world.windows.push_back(window);
            std::optional<Result<std::unique_ptr<WebView2View>>> view;
            WebView2Hooks hooks {
                [&world](std::string const& path) {
                    world.served.push_back(path);
                    return world.serve(path);
                },
                [&world](CommandCall call) { world.calls.push_back(std::move(call)); },
                [](std::function<void()> work) { work(); },
            };
            WebView2View::create(environment->value(), window, definition, token, std::move(hooks),
                [&](auto made) { view = std::move(made); });
            pump_until([&] { return view.has_value(); });
            ASSERT_TRUE(*view) << view->error().text;
            world.views.push_back(std::move(view->value()));
        }
        // The scripts' completions come last.
        pump_until([] { return true; });
    }
    static void TearDownTestSuite()
    {
        delete s_world;
        s_world = nullptr;
    }

    struct World {
        ~World()
        {
            views.clear();
            for (HWND window : windows)
                DestroyWindow(window);
        }
        test::TemporaryFolder folder;
        std::filesystem::path data_folder;
        webview2::Ref<webview2::ICoreWebView2Environment> environment;
        Driver driver {};
        std::vector<HWND> windows;
        std::vector<std::unique_ptr<WebView2View>> views;
        std::vector<std::string> served;
        std::vector<CommandCall> calls;
        // The asset server over the Linux tests' fixture table, with the program's own policy.
        AssetTable table = fixture_asset_table();
        SecurityPolicy policy = security_policy();
        std::function<AssetResponse(std::string const&)> serve
            = [this](std::string const& path) { return serve_asset(table, policy, path); };
    };

    World& world() { return *s_world; }
    Driver const& driver() { return s_world->driver; }

    Answer request(int view, std::wstring const& uri, bool* answered = nullptr)
    {
        Answer answer;
        std::string headers(8192, '\0'), body(65536, '\0');
        int got = driver().request(
            view, uri.c_str(), &answer.status, headers.data(), int(headers.size()), body.data(), int(body.size()));
        if (answered)
            *answered = got == 1;
        answer.headers = headers.c_str();
        answer.body = body.c_str();
        return answer;
    }

    static World* s_world;
};

WebView2Views::World* WebView2Views::s_world = nullptr;

TEST_F(WebView2Views, EachWindowGetsAViewOfOneEnvironmentWithTheUserDataFolder)
{
    ASSERT_EQ(world().views.size(), 3u);
    EXPECT_EQ(driver().view_count(), 3);
    std::string calls = driver().text("calls");
    std::string environment = "environment kind=1 data=" + win::to_utf8(world().data_folder.wstring()) + "\n";
    EXPECT_EQ(calls.find(environment), 0u) << calls;
    EXPECT_EQ(calls.find(environment, 1), std::string::npos) << "one environment for the program";

    char const* const pages[] = { "http://velmora.localhost/index.html", "http://velmora.localhost/index.html#island",
        "http://velmora.localhost/index.html#stage" };
    for (int view = 0; view < 3; ++view)
        EXPECT_EQ(driver().text("source", view), pages[view]);
    for (char const* expected : { "filter http://velmora.localhost/* 0", "settings AreDevToolsEnabled=0",
             "settings IsZoomControlEnabled=0", "settings AreHostObjectsAllowed=0", "settings IsWebMessageEnabled=1",
             "settings IsGeneralAutofillEnabled=1", "visible 1" })
        EXPECT_NE(calls.find(std::string(expected) + "\n"), std::string::npos) << expected;
    // Transparent backgrounds for the island and the stage only.
    std::size_t backgrounds = 0;
    for (auto at = calls.find("background alpha=0\n"); at != std::string::npos; at = calls.find("background", at + 1))
        ++backgrounds;
    EXPECT_EQ(backgrounds, 2u);
}

TEST_F(WebView2Views, EveryViewGetsTheRelayThenThePageBridgeWithItsLabel)
{
    char const* const labels[] = { "\"main\"", "\"island\"", "\"stage\"" };
    for (int view = 0; view < 3; ++view) {
        std::string scripts = driver().text("scripts", view);
        auto relay = scripts.find("const token = \"" + std::string(token) + "\"");
        auto origin = scripts.find("const origin = \"http://velmora.localhost\"");
        auto page = scripts.find(std::string("const label = ") + labels[view]);
        ASSERT_NE(relay, std::string::npos) << scripts;
        EXPECT_NE(origin, std::string::npos);
        ASSERT_NE(page, std::string::npos);
        EXPECT_LT(relay, page);
        EXPECT_EQ(scripts.find("__VELMORA_"), scripts.find("__VELMORA_RELAY__")) << "placeholders left";
    }
}

TEST_F(WebView2Views, TheAppOriginIsAnsweredFromTheTableWithItsHeaders)
{
    auto fixture = [](char const* path) {
        auto bytes = fixture_asset_table().get(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(missing)");
    };
    auto csp = world().policy.header_value(world().table.page_hashes("/index.html"));
    world().served.clear();
    Answer page = request(0, L"http://velmora.localhost/index.html?x=1#top");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.headers, "Content-Type: text/html\r\nContent-Security-Policy: " + csp);
    EXPECT_EQ(page.body, fixture("/index.html"));
    Answer script = request(1, L"http://velmora.localhost/assets/app.js");
    EXPECT_EQ(script.headers, "Content-Type: text/javascript");
    EXPECT_EQ(script.body, fixture("/assets/app.js"));
    // A traversal, plain or encoded, is only a path the table does not hold: the entry page, never
    // a file of the disk.
    for (wchar_t const* uri : { L"http://velmora.localhost/..%2F..%2Fwindows%2Fwin.ini",
             L"http://velmora.localhost/assets/..%5C..%5Cwin.ini", L"http://velmora.localhost/a%00.js" }) {
        Answer refused = request(2, uri);
        EXPECT_EQ(refused.body, fixture("/index.html")) << win::to_utf8(uri);
    }
    EXPECT_EQ(world().served,
        (std::vector<std::string> { "/index.html", "/assets/app.js", "/..%2F..%2Fwindows%2Fwin.ini",
            "/assets/..%5C..%5Cwin.ini", "/a%00.js" }));

    // Other origins are not ours to answer.
    bool answered = true;
    request(0, L"http://velmora.localhost.example.com/index.html", &answered);
    EXPECT_FALSE(answered);
    request(0, L"https://example.com/", &answered);
    EXPECT_FALSE(answered);
}

TEST_F(WebView2Views, OnlyOurOwnTopLevelPageReachesTheHandlerAndGetsItsReply)
{
    auto call_text = [](std::string const& call_token, int id) {
        return win::to_wide(R"({"token":")" + call_token + R"(","id":)" + std::to_string(id)
            + R"(,"name":"desktop_show_main","payload":{}})");
    };
    world().calls.clear();
    EXPECT_EQ(driver().message(1, L"http://velmora.localhost/index.html#island", call_text(token, 7).c_str()), 1);
    ASSERT_EQ(world().calls.size(), 1u);
    EXPECT_EQ(world().calls[0].window_label, "island");
    EXPECT_EQ(world().calls[0].name, "desktop_show_main");
    world().calls[0].reply.success("null");
    world().calls.clear();
    std::string posted = driver().text("posted", 1);
    EXPECT_NE(posted.find(R"({"id":7,"reply":"{\"ok\":true,\"value\":null}"})"), std::string::npos) << posted;

    // A wrong token is refused with the ACL text; what is no call at all gets nothing.
    driver().message(0, L"http://velmora.localhost/index.html", call_text("nope", 8).c_str());
    EXPECT_NE(
        driver()
            .text("posted", 0)
            .find(R"({"id":8,"reply":"{\"ok\":false,\"error\":\"Command desktop_show_main not allowed by ACL\"}"})"),
        std::string::npos)
        << driver().text("posted", 0);
    struct Case {
        char const* what;
        wchar_t const* source;
        std::wstring text;
    };
    Case const dropped[] = {
        { "another origin", L"https://example.com/", call_text(token, 9) },
        { "a look-alike host", L"http://velmora.localhost.example.com/", call_text(token, 10) },
        { "not JSON", L"http://velmora.localhost/index.html", L"{\"id\":11," },
        { "no id", L"http://velmora.localhost/index.html", L"{\"token\":\"x\",\"name\":\"a\"}" },
        { "not an object", L"http://velmora.localhost/index.html", L"[12]" },
        { "too large", L"http://velmora.localhost/index.html", std::wstring(webview2_message_limit + 1, L' ') },
    };
    std::string before = driver().text("posted", 2);
    for (auto const& c : dropped) {
        driver().message(2, c.source, c.text.c_str());
        EXPECT_TRUE(world().calls.empty()) << c.what;
        EXPECT_EQ(driver().text("posted", 2), before) << c.what;
    }
}

TEST_F(WebView2Views, EventsReachOnlyOurPages)
{
    std::string before = driver().text("posted", 0);
    ASSERT_TRUE(world().views[0]->deliver_event("desktop:hotkey-mic", "null"));
    EXPECT_EQ(driver().text("posted", 0), before + R"({"event":"desktop:hotkey-mic","payload":"null"})" + "\n");
}

TEST_F(WebView2Views, AWindowStaysOnOurPagesAndOnlyOnThoseItsOwnPageAskedFor)
{
    std::wstring const own = L"http://velmora.localhost/index.html#stage";
    auto report = [&](std::wstring const& source, std::string const& address, char const* id) {
        driver().message(2, source.c_str(),
            win::to_wide(R"({"token":")" + std::string(token) + "\"" + id + R"(,"navigate":")" + address + "\"}")
                .c_str());
    };
    struct Case {
        char const* what;
        wchar_t const* uri;
        char const* reported; // by our top page before the navigation starts; nullptr: by nobody
        bool refused;
    };
    // The runtime does not say who starts a navigation of the top: one that our page did not
    // report is a frame's (top.location, a form or link to _top, window.open to _top).
    Case const cases[] = {
        { "its own address again, a reload", L"http://velmora.localhost/index.html#stage", nullptr, false },
        { "a page of ours nobody reported", L"http://velmora.localhost/index.html?via=frame#island", nullptr, true },
        { "a report with another token", L"http://velmora.localhost/index.html?x", "forged", true },
        { "a page of ours its page reported", L"http://velmora.localhost/index.html?own=1#stage",
            "http://velmora.localhost/index.html?own=1", false },
        { "a page of another site, reported or not", L"https://example.com/", "https://example.com/", true },
        { "a look-alike host", L"http://velmora.localhost.example.com/", nullptr, true },
        { "about:blank", L"about:blank", nullptr, true },
        { "a file", L"file:///C:/windows/win.ini", nullptr, true },
        { "back to its page, reported through the bridge", L"http://velmora.localhost/index.html#stage",
            "http://velmora.localhost/index.html", false },
    };
    for (auto const& c : cases) {
        std::wstring shown = win::to_wide(driver().text("source", 2));
        if (c.reported && std::string_view(c.reported) == "forged")
            driver().message(
                2, shown.c_str(), LR"({"token":"0000","navigate":"http://velmora.localhost/index.html?x"})");
        else if (c.reported)
            report(shown, c.reported,
                std::string_view(c.what).find("bridge") != std::string_view::npos ? R"(,"id":41)" : "");
        EXPECT_EQ(driver().navigate(2, c.uri), c.refused ? 1 : 0) << c.what;
    }
    // A report is good for one load.
    report(own, "http://velmora.localhost/index.html?once", "");
    EXPECT_EQ(driver().navigate(2, L"http://velmora.localhost/index.html?once"), 0);
    report(L"http://velmora.localhost/index.html?once", "http://velmora.localhost/index.html#stage", "");
    EXPECT_EQ(driver().navigate(2, L"http://velmora.localhost/index.html#stage"), 0);
    EXPECT_EQ(driver().navigate(2, L"http://velmora.localhost/index.html?once"), 1);
    EXPECT_EQ(driver().text("source", 2), win::to_utf8(own));
}

TEST_F(WebView2Views, ANewWindowForAnythingButAWebAddressOpensNothing)
{
    int const views = driver().view_count();
    // Our own origin too: a pop-up there would share our pages' storage without being one of them.
    for (wchar_t const* uri : { L"javascript:alert(1)", L"file:///C:/windows/win.ini", L"data:text/html,hola",
             L"about:blank", L"http://velmora.localhost/index.html", L"ftp://example.com/" })
        EXPECT_EQ(driver().new_window(0, uri), 1) << win::to_utf8(uri);
    pump_a_while();
    EXPECT_EQ(driver().view_count(), views);
    EXPECT_EQ(FindWindowW(L"VelmoraPopUp", nullptr), nullptr);
}

TEST_F(WebView2Views, TheMicrophoneGoesOnlyToARequestOurTopPageAnnouncedAndNeverToAFrame)
{
    using namespace webview2;
    wchar_t const* ours = L"http://velmora.localhost/index.html";
    std::wstring const announcement
        = win::to_wide(R"({"token":")" + std::string(token) + R"(","id":31,"capture":"audio"})");
    auto announce = [&](wchar_t const* source = L"http://velmora.localhost/index.html") {
        driver().message(0, source, announcement.c_str());
    };
    auto ask = [&](wchar_t const* uri, PermissionKind kind, bool from_frame = false) {
        return PermissionState(driver().permission(0, uri, kind, from_frame ? 1 : 0));
    };

    // Unannounced, then announced once and asked twice: the second is denied.
    EXPECT_EQ(ask(ours, permission_microphone), permission_state_deny);
    announce();
    EXPECT_NE(driver().text("posted", 0).find(R"({"id":31,"reply":"{\"ok\":true,\"value\":null}"})"), std::string::npos)
        << driver().text("posted", 0);
    EXPECT_EQ(ask(ours, permission_microphone), permission_state_allow);
    EXPECT_EQ(ask(ours, permission_microphone), permission_state_deny);

    // A frame is denied even right after an announcement, which stays for our page's own request.
    announce();
    EXPECT_EQ(ask(L"https://example.com/frame", permission_microphone, true), permission_state_deny);
    EXPECT_EQ(ask(ours, permission_microphone, true), permission_state_deny);
    EXPECT_EQ(ask(ours, permission_microphone), permission_state_allow);

    // An announcement of another origin, or with a wrong token, grants nothing; nor is any other
    // permission granted after one.
    announce(L"https://example.com/");
    driver().message(0, ours, L"{\"token\":\"nope\",\"id\":32,\"capture\":\"audio\"}");
    EXPECT_EQ(ask(ours, permission_microphone), permission_state_deny);
    for (auto kind :
        { permission_camera, permission_geolocation, permission_clipboard_read, permission_notifications }) {
        announce();
        EXPECT_EQ(ask(ours, kind), permission_state_deny) << int(kind);
        EXPECT_EQ(ask(L"https://example.com/", permission_microphone), permission_state_deny) << int(kind);
    }
}

// What the program answered for one download: the file it is to go to, and whether the runtime's
// own download list stays hidden and the download goes ahead.
struct DownloadAnswer {
    std::filesystem::path path;
    bool handled { false };
    bool cancelled { false };
};

DownloadAnswer start_download(Driver const& driver, int view, std::wstring const& suggested)
{
    std::string path(4096, '\0');
    int answer = driver.download(view, suggested.c_str(), path.data(), int(path.size()));
    path.resize(std::strlen(path.c_str()));
    return { std::filesystem::path(win::to_wide(path)), (answer & 1) != 0, (answer & 2) != 0 };
}

TEST_F(WebView2Views, DownloadsGoToTheDownloadFolderUnderTheirBaseNameAndAFreeName)
{
    auto const folder = windows_download_folder();
    ASSERT_FALSE(folder.empty());
    struct Case {
        wchar_t const* suggested;
        wchar_t const* saved;
    };
    // One after the other, so the later ones find the names the earlier ones took.
    Case const cases[] = {
        { L"C:\\users\\ana\\Downloads\\velmora-informe.md", L"velmora-informe.md" },
        { L"C:\\users\\ana\\Downloads\\velmora-informe.md", L"velmora-informe (1).md" },
        { L"..\\..\\Windows/System32\\velmora-x.md", L"velmora-x.md" },
        { L"C:\\users\\ana\\Downloads\\velmora-año ñandú.pdf", L"velmora-año ñandú.pdf" },
        { L"", L"descarga" },
        { L".\\../..", L"descarga (1)" },
    };
    std::vector<std::filesystem::path> saved;
    for (auto const& c : cases) {
        auto answer = start_download(driver(), 0, c.suggested);
        saved.push_back(answer.path);
        EXPECT_EQ(answer.path, folder / c.saved) << win::to_utf8(c.suggested);
        EXPECT_TRUE(answer.handled) << win::to_utf8(c.suggested);
        EXPECT_FALSE(answer.cancelled) << win::to_utf8(c.suggested);
        EXPECT_TRUE(std::filesystem::is_regular_file(answer.path)) << "the name is claimed at once";
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(L"C:\\Windows\\System32\\velmora-x.md")));
    std::error_code ignored;
    for (auto const& path : saved)
        std::filesystem::remove(path, ignored);
}

TEST_F(WebView2Views, AFailedDownloadGivesItsNameBackAndAFinishedOneStays)
{
    using namespace webview2;
    auto failed = start_download(driver(), 0, L"velmora-falla.md");
    ASSERT_TRUE(std::filesystem::exists(failed.path));
    EXPECT_EQ(driver().download_end(0, download_interrupted), 1);
    EXPECT_FALSE(std::filesystem::exists(failed.path));
    EXPECT_EQ(start_download(driver(), 0, L"velmora-falla.md").path, failed.path) << "the name is free again";
    std::filesystem::remove(failed.path);

    // The runtime has put the whole file in place of the claimed one by the time it is complete.
    auto finished = start_download(driver(), 0, L"velmora-bien.md");
    std::ofstream(finished.path) << "hecho";
    EXPECT_EQ(driver().download_end(0, download_completed), 1);
    EXPECT_EQ(std::filesystem::file_size(finished.path), 5u);
    std::filesystem::remove(finished.path);
}

// A pop-up the page asked for: the view the runtime made for it, and its window.
struct PopUp {
    int view { -1 };
    HWND window { nullptr };
};

PopUp open_pop_up(Driver const& driver, std::wstring const& uri)
{
    int const index = driver.view_count();
    EXPECT_EQ(driver.new_window(0, uri.c_str()), 1) << "handled, and no window handed to the opener";
    bool made
        = pump_for([&] { return driver.view_count() > index && driver.text("source", index) == win::to_utf8(uri); });
    EXPECT_TRUE(made) << "no view navigated to " << win::to_utf8(uri);
    if (!made)
        return {};
    auto parent = reinterpret_cast<HWND>(std::uintptr_t(std::stoull(driver.text("parent", index))));
    return { index, parent };
}

std::string window_title(HWND window)
{
    wchar_t title[256] {};
    GetWindowTextW(window, title, 256);
    return win::to_utf8(title);
}

TEST_F(WebView2Views, AWebAddressOpensInAPlainBrowserWindowOfItsOwn)
{
    std::size_t const before = driver().text("calls").size();
    auto pop_up = open_pop_up(driver(), L"https://accounts.example.com/consent?client=velmora");
    ASSERT_GE(pop_up.view, 0);
    std::string calls = driver().text("calls").substr(before);

    // The same environment, so the same storage, and nothing of ours in it.
    EXPECT_EQ(driver().text("environment", pop_up.view), driver().text("environment", 0));
    EXPECT_EQ(driver().text("scripts", pop_up.view), "");
    EXPECT_EQ(driver().message(pop_up.view, L"https://accounts.example.com/", L"{\"id\":1}"), 0);
    for (char const* expected : { "controller", "settings IsWebMessageEnabled=0", "settings AreHostObjectsAllowed=0",
             "settings AreDevToolsEnabled=0", "visible 1",
             "navigate https://accounts.example.com/consent?client=velmora" })
        EXPECT_NE(calls.find(std::string(expected) + "\n"), std::string::npos) << expected << "\n" << calls;
    EXPECT_EQ(calls.find("filter "), std::string::npos) << "no app origin in a pop-up";
    bool answered = true;
    request(pop_up.view, L"http://velmora.localhost/index.html", &answered);
    EXPECT_FALSE(answered);

    // A top-level window of its own, 900 by 700 at its scale, titled as its page.
    ASSERT_TRUE(IsWindow(pop_up.window));
    EXPECT_TRUE(IsWindowVisible(pop_up.window));
    EXPECT_EQ(GetAncestor(pop_up.window, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(std::count(world().windows.begin(), world().windows.end(), pop_up.window), 0);
    RECT client {};
    GetClientRect(pop_up.window, &client);
    UINT dpi = GetDpiForWindow(pop_up.window);
    EXPECT_EQ(client.right, MulDiv(900, int(dpi), 96));
    EXPECT_EQ(client.bottom, MulDiv(700, int(dpi), 96));
    EXPECT_EQ(driver().set_title(pop_up.view, L"Iniciar sesión · Cuentas"), 1);
    EXPECT_EQ(window_title(pop_up.window), "Iniciar sesión · Cuentas");

    // The web and about: pages only, never our own.
    struct Case {
        wchar_t const* uri;
        bool refused;
    };
    Case const navigations[] = {
        { L"https://accounts.example.com/approve", false },
        { L"http://example.com/", false },
        { L"about:blank", false },
        { L"http://velmora.localhost/index.html", true },
        { L"file:///C:/windows/win.ini", true },
        { L"data:text/html,hola", true },
    };
    for (auto const& c : navigations)
        EXPECT_EQ(driver().navigate(pop_up.view, c.uri), c.refused ? 1 : 0) << win::to_utf8(c.uri);

    // Every permission denied, the microphone too; no further windows.
    using namespace webview2;
    for (auto kind : { permission_microphone, permission_camera, permission_geolocation, permission_notifications,
             permission_clipboard_read })
        EXPECT_EQ(driver().permission(pop_up.view, L"https://accounts.example.com/", kind, 0), permission_state_deny)
            << int(kind);
    int const views = driver().view_count();
    EXPECT_EQ(driver().new_window(pop_up.view, L"https://example.com/other"), 1);
    pump_a_while();
    EXPECT_EQ(driver().view_count(), views);

    // An attachment it is answered with is saved by the same rule as the windows' downloads.
    auto saved = start_download(driver(), pop_up.view, L"C:\\users\\ana\\Downloads\\velmora-adjunto.pdf");
    EXPECT_EQ(saved.path, windows_download_folder() / L"velmora-adjunto.pdf");
    EXPECT_TRUE(saved.handled);
    std::error_code ignored;
    std::filesystem::remove(saved.path, ignored);

    // window.close() from its page closes the window and its view.
    EXPECT_EQ(driver().close_request(pop_up.view), 1);
    EXPECT_TRUE(pump_for([&] { return !IsWindow(pop_up.window); }));
    EXPECT_EQ(driver().text("closed", pop_up.view), "1");
}

TEST_F(WebView2Views, APopUpsViewGoesWithItsWindowEvenBeforeItCame)
{
    auto pop_up = open_pop_up(driver(), L"https://example.com/a");
    ASSERT_GE(pop_up.view, 0);
    EXPECT_EQ(driver().text("closed", pop_up.view), "0");
    SendMessageW(pop_up.window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(pop_up.window));
    EXPECT_EQ(driver().text("closed", pop_up.view), "1");

    // Closed while the runtime was still making its view: the view is closed as it arrives.
    int const index = driver().view_count();
    ASSERT_EQ(driver().new_window(0, L"https://example.com/b"), 1);
    HWND window = FindWindowW(L"VelmoraPopUp", nullptr);
    ASSERT_NE(window, nullptr);
    DestroyWindow(window);
    ASSERT_TRUE(pump_for([&] { return driver().view_count() > index; }));
    EXPECT_EQ(driver().text("closed", index), "1");
    EXPECT_EQ(driver().text("source", index), "about:blank") << "never navigated";
}

TEST_F(WebView2Views, AViewInAShellWindowFollowsItsSizeAndTakesItsEvents)
{
    auto definition = window_definitions().front();
    auto made = create_win32_window(definition, "Velmora", nullptr);
    ASSERT_TRUE(made) << made.error().text;
    auto window = std::move(made.value());
    std::optional<Result<std::unique_ptr<WebView2View>>> view;
    int const index = driver().view_count();
    WebView2View::create(world().environment, win32_window_handle(*window), definition, token,
        { world().serve, [](CommandCall) {}, [](std::function<void()> work) { work(); } },
        [&](auto result) { view = std::move(result); });
    pump_until([&] { return view.has_value(); });
    ASSERT_TRUE(*view) << view->error().text;
    set_window_content(*window, std::move(view->value()));

    // Above main's smallest size at every scale the tests run at (600 logical pixels high is 900 at 150 %).
    window->set_size({ 1000, 950 });
    std::string calls = driver().text("calls");
    EXPECT_EQ(calls.rfind("bounds 1000x950\n"), calls.size() - std::string("bounds 1000x950\n").size()) << calls;
    ASSERT_TRUE(window->deliver_event("stage:closed", "null"));
    EXPECT_EQ(driver().text("posted", index), std::string(R"({"event":"stage:closed","payload":"null"})") + "\n");
    window.reset();
    calls = driver().text("calls");
    EXPECT_EQ(calls.substr(calls.size() - 6), "close\n") << "the view closes with its window";
}

// --- A view in a shell window: its keyboard focus and the files dropped onto its page -----------

struct HeardDrag {
    std::string label;
    FileDragEvent event;
    bool operator==(HeardDrag const&) const = default;
};

// A shell window of the backend with its view, as the shell puts them together; `view` is the
// stand-in's number of that view.
struct ShellWindow {
    std::unique_ptr<WindowBackend> window;
    int view { -1 };
    HWND handle() const { return win32_window_handle(*window); }
};

ShellWindow open_shell_window(webview2::Ref<webview2::ICoreWebView2Environment> const& environment,
    Driver const& driver, WindowDefinition const& definition, std::vector<HeardDrag>& heard,
    std::vector<CommandCall>& calls)
{
    ShellWindow shell;
    auto made = create_win32_window(definition, "Velmora", nullptr);
    EXPECT_TRUE(made) << made.error().text;
    if (!made)
        return shell;
    shell.window = std::move(made.value());
    shell.view = driver.view_count();
    WebView2Hooks hooks {
        [](std::string const&) {
            return AssetResponse { 404, "text/plain", {}, {} };
        },
        [&calls](CommandCall call) { calls.push_back(std::move(call)); },
        [](std::function<void()> work) { work(); },
        [&heard](std::string const& label, FileDragEvent const& event) {
            heard.push_back({ label, event });
        },
    };
    std::optional<Result<std::unique_ptr<WebView2View>>> view;
    WebView2View::create(environment, shell.handle(), definition, token, std::move(hooks),
        [&](auto result) { view = std::move(result); });
    pump_until([&] { return view.has_value(); });
    EXPECT_TRUE(*view) << view->error().text;
    if (*view)
        set_window_content(*shell.window, std::move(view->value()));
    pump_messages();
    return shell;
}

WindowDefinition definition_of(char const* label)
{
    for (auto const& definition : window_definitions()) {
        if (definition.label == label)
            return definition;
    }
    ADD_FAILURE() << "no window " << label;
    return {};
}

// The MoveFocus calls the stand-in saw from `from` on, as "view=<n> reason=<n>".
std::vector<std::string> focus_moves(std::string const& calls, std::size_t from)
{
    std::vector<std::string> moves;
    std::string const prefix = "move-focus ";
    for (auto at = calls.find(prefix, from); at != std::string::npos; at = calls.find(prefix, at + 1))
        moves.push_back(calls.substr(at + prefix.size(), calls.find('\n', at) - at - prefix.size()));
    return moves;
}

// The page of `view` posts `text`, with Files at `files` (a null for a null of the page).
int post_report(Driver const& driver, int view, std::string const& text, std::vector<wchar_t const*> const& files = {},
    wchar_t const* source = L"http://velmora.localhost/index.html", bool from_frame = false)
{
    return driver.message_with_files(
        view, source, win::to_wide(text).c_str(), files.data(), int(files.size()), from_frame ? 1 : 0);
}

std::string drag_report(char const* step, double x, double y)
{
    return R"({"token":")" + std::string(token) + R"(","fileDrag":")" + step + R"(","x":)" + std::to_string(x)
        + R"(,"y":)" + std::to_string(y) + "}";
}

TEST_F(WebView2Views, ActivationHandsTheKeyboardFocusToThatWindowsViewOnly)
{
    std::vector<HeardDrag> heard;
    std::vector<CommandCall> calls;
    auto open = [&](WindowDefinition const& definition) {
        return open_shell_window(world().environment, driver(), definition, heard, calls);
    };
    auto main = open(definition_of("main"));
    auto stage = open(definition_of("stage"));
    auto unfocusable_definition = definition_of("island");
    unfocusable_definition.focusable = false;
    auto unfocusable = open(unfocusable_definition);
    ASSERT_TRUE(main.window && stage.window && unfocusable.window);
    auto moved = [](ShellWindow const& shell) { return "view=" + std::to_string(shell.view) + " reason=0"; };

    struct Step {
        char const* what;
        std::function<void()> act;
        std::vector<std::string> moves;
    };
    Step const steps[] = {
        { "main asked for the focus", [&] { main.window->focus(); }, { moved(main) } },
        { "the stage shown, which activates it", [&] { stage.window->show(); }, { moved(stage) } },
        { "main activated by the system", [&] { SetForegroundWindow(main.handle()); }, { moved(main) } },
        { "main asked for the focus while in front", [&] { main.window->focus(); }, { moved(main) } },
        { "the window that never takes the focus", [&] { unfocusable.window->focus(); }, {} },
    };
    for (auto const& step : steps) {
        std::size_t const from = driver().text("calls").size();
        step.act();
        pump_messages();
        EXPECT_EQ(focus_moves(driver().text("calls"), from), step.moves) << step.what;
    }
}

TEST_F(WebView2Views, DroppedFilesReachThatWindowsPageWithTheirPaths)
{
    std::vector<HeardDrag> heard;
    std::vector<CommandCall> calls;
    auto main = open_shell_window(world().environment, driver(), definition_of("main"), heard, calls);
    auto stage = open_shell_window(world().environment, driver(), definition_of("stage"), heard, calls);
    ASSERT_TRUE(main.window && stage.window);
    double const scale = main.window->scale_factor();
    auto at = [scale](double x, double y) { return physical_drag_position(x, y, scale); };

    EXPECT_EQ(post_report(driver(), main.view, drag_report("enter", 10, 20)), 1);
    post_report(driver(), main.view, drag_report("over", 15.5, 25));
    post_report(driver(), main.view, drag_report("drop", 30, 40),
        { L"C:\\Users\\ana\\Documents\\informe.pdf", nullptr, L"D:\\fotos\\mayo ñ.jpg" });
    std::vector<std::string> const paths { "C:\\Users\\ana\\Documents\\informe.pdf", "D:\\fotos\\mayo ñ.jpg" };
    EXPECT_EQ(heard,
        (std::vector<HeardDrag> {
            { "main", { FileDragKind::enter, {}, at(10, 20) } },
            { "main", { FileDragKind::over, {}, at(15.5, 25) } },
            { "main", { FileDragKind::drop, paths, at(30, 40) } },
        }));

    // A drag that leaves the page, and one whose Files have no local path, end as leaves.
    heard.clear();
    post_report(driver(), stage.view, drag_report("enter", 1, 2));
    post_report(driver(), stage.view, R"({"token":")" + std::string(token) + R"(","fileDrag":"leave"})");
    post_report(driver(), stage.view, drag_report("enter", 3, 4));
    post_report(driver(), stage.view, drag_report("drop", 5, 6), { nullptr });
    EXPECT_EQ(heard,
        (std::vector<HeardDrag> {
            { "stage", { FileDragKind::enter, {}, at(1, 2) } },
            { "stage", { FileDragKind::leave, {}, at(1, 2) } },
            { "stage", { FileDragKind::enter, {}, at(3, 4) } },
            { "stage", { FileDragKind::leave, {}, at(5, 6) } },
        }));
    EXPECT_TRUE(calls.empty()) << "a drag report is no call";
}

TEST_F(WebView2Views, DragReportsFromElsewhereOrMalformedAreDroppedWithALogLine)
{
    std::vector<HeardDrag> heard;
    std::vector<CommandCall> calls;
    auto main = open_shell_window(world().environment, driver(), definition_of("main"), heard, calls);
    ASSERT_TRUE(main.window);
    std::mutex lock;
    std::vector<std::string> warned;
    auto previous = set_log_sink([&](LogRecord const& record) {
        std::lock_guard guard(lock);
        if (record.level == LogLevel::warn)
            warned.emplace_back(record.message);
    });
    std::string const with_token = R"({"token":")" + std::string(token) + R"(",)";
    std::vector<wchar_t const*> const file { L"C:\\Users\\ana\\secreto.txt" };
    wchar_t const* const ours = L"http://velmora.localhost/index.html";
    struct Case {
        char const* what;
        std::string text;
        wchar_t const* source;
        bool from_frame;
        bool warned;
    };
    Case const cases[] = {
        { "another origin", with_token + R"("fileDrag":"enter","x":1,"y":1})", L"https://example.com/", false, false },
        { "a frame of ours", with_token + R"("fileDrag":"enter","x":1,"y":1})", L"http://velmora.localhost/f.html",
            true, false },
        { "without the token", R"({"fileDrag":"enter","x":1,"y":1})", ours, false, true },
        { "a wrong token", R"({"token":"nope","fileDrag":"enter","x":1,"y":1})", ours, false, true },
        { "no such step", with_token + R"("fileDrag":"sideways","x":1,"y":1})", ours, false, true },
        { "a step that is no text", with_token + R"("fileDrag":1,"x":1,"y":1})", ours, false, true },
        { "no position", with_token + R"("fileDrag":"enter"})", ours, false, true },
        { "a position that is no number", with_token + R"("fileDrag":"over","x":"1","y":1})", ours, false, true },
        // Nothing is both: a report with a call's keys is read neither as a call nor as a report.
        { "a call's id", with_token + R"("fileDrag":"enter","x":1,"y":1,"id":4})", ours, false, true },
        { "a call's name and id",
            with_token + R"("fileDrag":"drop","x":1,"y":1,"name":"desktop_show_main","id":5,"payload":{}})", ours,
            false, true },
    };
    std::string const posted_before = driver().text("posted", main.view);
    for (auto const& c : cases) {
        {
            std::lock_guard guard(lock);
            warned.clear();
        }
        post_report(driver(), main.view, c.text, file, c.source, c.from_frame);
        // A drop after each, which would report the file had anything above begun a drag.
        post_report(
            driver(), main.view, with_token + R"("fileDrag":"drop","x":2,"y":2})", file, c.source, c.from_frame);
        EXPECT_TRUE(heard.empty()) << c.what;
        EXPECT_TRUE(calls.empty()) << c.what;
        std::lock_guard guard(lock);
        bool const noted = !warned.empty() && warned.front().find("file drag report") != std::string::npos;
        EXPECT_EQ(noted, c.warned) << c.what;
    }
    EXPECT_EQ(driver().text("posted", main.view), posted_before) << "no reply to anything above";
    set_log_sink(std::move(previous));
}

// Last in this file, since the suite's views are shared: it leaves one on a page of another origin.
TEST_F(WebView2Views, AViewShowingAnotherPageGetsNoEventsAndNoReplies)
{
    // A page that got there anyway (a redirect the runtime followed, say) is not ours.
    ASSERT_EQ(driver().navigate(1, L"http://velmora.localhost/index.html#island"), 0);
    world().calls.clear();
    driver().message(1, L"http://velmora.localhost/index.html#island",
        win::to_wide(R"({"token":")" + std::string(token) + R"(","id":30,"name":"stage_focus"})").c_str());
    ASSERT_EQ(world().calls.size(), 1u);
    // The page changes before the answer comes.
    HMODULE module = GetModuleHandleW(webview2_library_path(VELMORA_FAKE_WEBVIEW2_FOLDER).c_str());
    ASSERT_TRUE(module);
    std::string before = driver().text("posted", 1);
    auto set_source = reinterpret_cast<FakeSetSourceFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "fake_set_source")));
    ASSERT_TRUE(set_source);
    set_source(1, L"https://example.com/");
    world().calls[0].reply.success("null");
    world().calls.clear();
    EXPECT_FALSE(world().views[1]->deliver_event("desktop:hotkey-mic", "null"));
    EXPECT_EQ(driver().text("posted", 1), before);
}

} // namespace
} // namespace velmora
