// The real program, velmora.exe, with and without a WebView2 runtime: over the stand-in runtime each
// of its windows gets a web view on its own page, in the user data folder under the user's local
// application data; with none, the user is told what to install and the program ends with 101.

#include "platform/windows/win_text.h"
#include "support/windows_test_support.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using velmora::test::eventually;

// Starts velmora.exe with `variable` set to `value` (or removed, for an empty value) in its
// environment only; the test program's own stays as it was.
PROCESS_INFORMATION start_program(wchar_t const* variable, std::wstring const& value)
{
    std::wstring const program = velmora::test::helper_path("velmora.exe").wstring();
    std::wstring line = L"\"" + program + L"\"";
    wchar_t old[MAX_PATH] {};
    DWORD had = GetEnvironmentVariableW(variable, old, MAX_PATH);
    SetEnvironmentVariableW(variable, value.empty() ? nullptr : value.c_str());
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(variable, had ? old : nullptr);
    return process;
}

void end_program(PROCESS_INFORMATION& process)
{
    if (!process.hProcess)
        return;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 10000);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    process = {};
}

std::string read_all(fs::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ProgramWebViews, EachWindowGetsAViewOnItsOwnPageInTheUserDataFolder)
{
    velmora::test::TemporaryFolder folder;
    fs::path const log = folder.path() / "runtime.log";
    PROCESS_INFORMATION process = start_program(L"VELMORA_FAKE_WEBVIEW2_LOG", log.wstring());
    ASSERT_TRUE(process.hProcess);
    std::string calls;
    bool const all_three = eventually([&] {
        calls = read_all(log);
        return calls.find("navigate http://velmora.localhost/index.html#stage\n") != std::string::npos
            && calls.find("navigate http://velmora.localhost/index.html#island\n") != std::string::npos
            && calls.find("navigate http://velmora.localhost/index.html\n") != std::string::npos;
    });
    // Main is in front when its view arrives, so the keys go to its page; the island, shown without
    // activation, and the hidden stage take no focus.
    bool const main_focused = all_three && eventually([&] {
        calls = read_all(log);
        return calls.find("move-focus view=0 reason=0\n") != std::string::npos;
    });
    end_program(process);
    ASSERT_TRUE(all_three) << calls;
    EXPECT_TRUE(main_focused) << calls;
    EXPECT_EQ(calls.find("move-focus view=1"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("move-focus view=2"), std::string::npos) << calls;

    wchar_t local[MAX_PATH] {};
    ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
    std::string const data = velmora::win::to_utf8((fs::path(local) / L"Velmora" / L"WebView2").wstring());
    EXPECT_EQ(calls.find("environment kind=1 data=" + data + "\n"), 0u) << calls;
    std::size_t controllers = 0;
    for (auto at = calls.find("controller\n"); at != std::string::npos; at = calls.find("controller\n", at + 1))
        ++controllers;
    EXPECT_EQ(controllers, 3u) << calls;
    EXPECT_NE(calls.find("filter http://velmora.localhost/* 0\n"), std::string::npos);
}

// The program's stage: its borderless window titled "Velmora" (main's has a caption).
HWND stage_of(DWORD process_id)
{
    struct Search {
        DWORD process;
        HWND found;
    } search { process_id, nullptr };
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[32] {}, title[32] {};
            GetClassNameW(window, name, 32);
            GetWindowTextW(window, title, 32);
            bool captioned = (GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
            if (owner == search.process && std::wstring(name) == L"VelmoraWindow" && std::wstring(title) == L"Velmora"
                && !captioned) {
                search.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// What the program posted to the stage's page, in order, from the stand-in's log.
std::vector<std::string> posted_to_stage(fs::path const& log)
{
    std::string const prefix = "posted http://velmora.localhost/index.html#stage ";
    std::vector<std::string> posted;
    std::istringstream lines(read_all(log));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(prefix))
            posted.push_back(line.substr(prefix.size()));
    }
    return posted;
}

// Moves and resizes as the system makes them when the user drags the stage or its edge: its page
// hears each with the new values in physical pixels, and only what changed.
TEST(ProgramWebViews, MovingAndResizingTheStageReachItsPageAsTheWindowsNewPlaceAndSize)
{
    velmora::test::TemporaryFolder folder;
    fs::path const log = folder.path() / "runtime.log";
    PROCESS_INFORMATION process = start_program(L"VELMORA_FAKE_WEBVIEW2_LOG", log.wstring());
    ASSERT_TRUE(process.hProcess);
    HWND stage = nullptr;
    // The stage's view is in its window once the window has fitted it again after its navigation
    // (the stage is the one window of 720 x 520).
    bool const ready = eventually([&] {
        stage = stage_of(process.dwProcessId);
        auto calls = read_all(log);
        auto navigated = calls.find("navigate http://velmora.localhost/index.html#stage\n");
        return stage && navigated != std::string::npos
            && calls.find("bounds 720x520\n", navigated) != std::string::npos;
    });
    if (!ready)
        end_program(process);
    ASSERT_TRUE(ready) << read_all(log);

    std::string const moved_to = R"({"event":"shell:window-moved","payload":"{\"x\":420,\"y\":260}"})";
    std::string const moved_on = R"({"event":"shell:window-moved","payload":"{\"x\":510,\"y\":330}"})";
    std::string const resized = R"({"event":"shell:window-resized","payload":"{\"height\":400,\"width\":560}"})";
    struct Step {
        char const* what;
        std::function<void()> act;
        std::vector<std::string> heard;
    };
    UINT const quietly = SWP_NOZORDER | SWP_NOACTIVATE;
    Step const steps[] = {
        { "the first move", [&] { SetWindowPos(stage, nullptr, 420, 260, 0, 0, quietly | SWP_NOSIZE); }, { moved_to } },
        { "a move alone", [&] { SetWindowPos(stage, nullptr, 510, 330, 0, 0, quietly | SWP_NOSIZE); }, { moved_on } },
        { "the same place again", [&] { SetWindowPos(stage, nullptr, 510, 330, 0, 0, quietly | SWP_NOSIZE); }, {} },
        { "a resize alone", [&] { SetWindowPos(stage, nullptr, 0, 0, 560, 400, quietly | SWP_NOMOVE); }, { resized } },
    };
    for (auto const& step : steps) {
        std::size_t const before = posted_to_stage(log).size();
        step.act();
        // The window is the program's: its messages are handled on the program's own thread, before
        // SetWindowPos returns here. What it posts is in the log by then.
        auto posted = posted_to_stage(log);
        posted.erase(posted.begin(), posted.begin() + std::ptrdiff_t(before));
        EXPECT_EQ(posted, step.heard) << step.what;
    }
    end_program(process);
}

// The message box the program shows, found among the process's windows.
HWND message_box_of(DWORD process_id)
{
    struct Search {
        DWORD process;
        HWND found;
    } search { process_id, nullptr };
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[16] {};
            GetClassNameW(window, name, 16);
            if (owner == search.process && std::wstring(name) == L"#32770") {
                search.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring texts_inside(HWND window)
{
    std::wstring texts;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            wchar_t text[512] {};
            GetWindowTextW(child, text, 512);
            *reinterpret_cast<std::wstring*>(data) += std::wstring(text) + L"\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

TEST(ProgramWebViews, WithoutARuntimeTheProgramSaysWhatToInstallAndEndsWith101)
{
    // A fixed-version folder without the runtime's library counts as no runtime at all.
    velmora::test::TemporaryFolder empty;
    PROCESS_INFORMATION process = start_program(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", empty.path().wstring());
    ASSERT_TRUE(process.hProcess);
    // The box's window comes up before its text controls are filled in, so wait for the text.
    std::wstring const message = L"Velmora necesita WebView2 de Microsoft Edge. Instálalo y vuelve a abrir Velmora.";
    HWND box = nullptr;
    std::wstring texts;
    bool const shown = eventually([&] {
        box = message_box_of(process.dwProcessId);
        texts = box ? texts_inside(box) : std::wstring();
        return texts.find(message) != std::wstring::npos;
    });
    ASSERT_TRUE(box);
    EXPECT_TRUE(shown) << velmora::win::to_utf8(texts);
    // No window of the program's own came up.
    EXPECT_FALSE(FindWindowW(L"VelmoraWindow", nullptr));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    end_program(process);
    EXPECT_EQ(code, 101u);
}

} // namespace
