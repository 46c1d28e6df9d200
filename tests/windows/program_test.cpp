// The real program, velmora.exe, started as a user would: its three windows as the system sees them,
// the hand-over of a second start, closing the main window, and a hotkey typed on the X display.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/windows_test_support.h"

namespace {

using namespace std::chrono_literals;

using velmora::test::eventually;

std::wstring title_of(HWND window)
{
    wchar_t buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

LONG_PTR style(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }
LONG_PTR extended(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

SIZE client_size(HWND window)
{
    RECT client {};
    GetClientRect(window, &client);
    return { client.right, client.bottom };
}

// The scale the run was prepared with (scripts/run-windows-tests.sh), 100 % without one.
double expected_scale()
{
    char const* dpi = std::getenv("VELMORA_TEST_DPI");
    return dpi ? std::atof(dpi) / 96.0 : 1.0;
}

LONG physical(double logical) { return LONG(std::trunc(logical * expected_scale())); }

struct ProgramWindows {
    HWND main { nullptr };
    HWND island { nullptr };
    HWND stage { nullptr };
    bool complete() const { return main && island && stage; }
};

class Program {
public:
    explicit Program(std::wstring const& arguments = {}) { m_process = start(arguments); }
    Program(Program const&) = delete;
    Program& operator=(Program const&) = delete;
    ~Program()
    {
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(m_process.hProcess, 1);
                WaitForSingleObject(m_process.hProcess, 10000);
            }
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
    }

    bool started() const { return m_process.hProcess != nullptr; }
    DWORD process_id() const { return m_process.dwProcessId; }

    // The process's top-level windows, told apart by title and frame.
    ProgramWindows windows() const
    {
        struct Search {
            DWORD process;
            ProgramWindows found;
        } search { m_process.dwProcessId, {} };
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto& search = *reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                wchar_t class_name[64] = {};
                GetClassNameW(window, class_name, 64);
                if (owner != search.process || std::wstring(class_name) != L"VelmoraWindow")
                    return TRUE;
                std::wstring const title = title_of(window);
                if (title == L"Velmora Island")
                    search.found.island = window;
                else if (title == L"Velmora" && (style(window) & WS_CAPTION) == WS_CAPTION)
                    search.found.main = window;
                else if (title == L"Velmora")
                    search.found.stage = window;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // The three windows once the setup hook has placed the island.
    ProgramWindows wait_for_windows() const
    {
        ProgramWindows found;
        eventually([&] {
            found = windows();
            return found.complete() && (extended(found.island) & WS_EX_TRANSPARENT);
        });
        return found;
    }

    // The exit code once the process has ended within the limit, or STILL_ACTIVE.
    DWORD wait_for_exit(DWORD milliseconds = 20000) const
    {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(m_process.hProcess, milliseconds) == WAIT_OBJECT_0)
            GetExitCodeProcess(m_process.hProcess, &code);
        return code;
    }

private:
    static PROCESS_INFORMATION start(std::wstring const& arguments)
    {
        std::wstring const program = velmora::test::helper_path("velmora.exe").wstring();
        std::wstring line = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process {};
        if (!CreateProcessW(
                program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return {};
        return process;
    }

    PROCESS_INFORMATION m_process {};
};

// Starts a program of the machine from under Wine (the X tools). Wine gives no exit code for a
// program that is not a Windows one, so the caller checks what it did instead.
bool start_unix(std::wstring line)
{
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}

TEST(Program, StartsWithItsThreeWindowsAsDefined)
{
    Program program;
    ASSERT_TRUE(program.started());
    ProgramWindows const windows = program.wait_for_windows();
    ASSERT_TRUE(windows.complete());

    // main: decorated, resizable, shown, centred, an ordinary window.
    EXPECT_TRUE(IsWindowVisible(windows.main));
    EXPECT_EQ(client_size(windows.main).cx, physical(1200));
    EXPECT_EQ(client_size(windows.main).cy, physical(820));
    EXPECT_EQ(style(windows.main) & (WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX),
        WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX);
    EXPECT_EQ(extended(windows.main) & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED), 0);

    // island: a borderless capsule, always on top, without taskbar button, letting clicks through,
    // at the top centre of the primary monitor.
    EXPECT_TRUE(IsWindowVisible(windows.island));
    EXPECT_EQ(client_size(windows.island).cx, physical(560));
    EXPECT_EQ(client_size(windows.island).cy, physical(220));
    EXPECT_EQ(style(windows.island) & (WS_CAPTION | WS_THICKFRAME), 0);
    EXPECT_EQ(extended(windows.island) & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TRANSPARENT),
        WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TRANSPARENT);
    RECT island {};
    GetWindowRect(windows.island, &island);
    MONITORINFO primary { sizeof(MONITORINFO), {}, {}, 0 };
    GetMonitorInfoW(MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY), &primary);
    LONG const primary_width = primary.rcMonitor.right - primary.rcMonitor.left;
    EXPECT_EQ(island.left, primary.rcMonitor.left + (primary_width - (island.right - island.left)) / 2);
    EXPECT_EQ(island.top, primary.rcMonitor.top + physical(10));

    // stage: borderless, always on top, without taskbar button, hidden.
    EXPECT_FALSE(IsWindowVisible(windows.stage));
    EXPECT_EQ(client_size(windows.stage).cx, physical(720));
    EXPECT_EQ(client_size(windows.stage).cy, physical(520));
    EXPECT_EQ(style(windows.stage) & (WS_CAPTION | WS_THICKFRAME), 0);
    EXPECT_EQ(extended(windows.stage) & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED),
        WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED);
}

TEST(Program, ASecondStartHandsOverShowsTheMainWindowAndEndsWithZero)
{
    Program first;
    ProgramWindows const windows = first.wait_for_windows();
    ASSERT_TRUE(windows.complete());
    ShowWindow(windows.main, SW_HIDE);
    ASSERT_FALSE(IsWindowVisible(windows.main));

    Program second;
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.wait_for_exit(), 0u);
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(windows.main) != FALSE; }));
    EXPECT_EQ(first.wait_for_exit(0), DWORD(STILL_ACTIVE));
}

TEST(Program, ClosingTheMainWindowWithTheTrayShownHidesItAndTheClipboardChordBringsItBack)
{
    Program program;
    ProgramWindows const windows = program.wait_for_windows();
    ASSERT_TRUE(windows.complete());

    PostMessageW(windows.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(eventually([&] { return !IsWindowVisible(windows.main); }));
    EXPECT_EQ(program.wait_for_exit(0), DWORD(STILL_ACTIVE));
    EXPECT_TRUE(IsWindow(windows.main));

    // Typed on the X display, the way a user's keyboard reaches Wine: the clipboard chord shows main.
    ASSERT_TRUE(start_unix(L"/usr/bin/xdotool key --clearmodifiers ctrl+shift+c"));
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(windows.main) != FALSE; }));
}

// The notices the shell sends the program's tray icon (its callback message and icon id).
HWND tray_window_of(DWORD process)
{
    for (HWND window = FindWindowW(L"VelmoraTrayWindow", nullptr); window;
         window = FindWindowExW(nullptr, window, L"VelmoraTrayWindow", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process)
            return window;
    }
    return nullptr;
}

void tray_notice(HWND tray, UINT notice)
{
    PostMessageW(tray, WM_APP + 2, MAKEWPARAM(200, 200), MAKELPARAM(notice, 1));
}

TEST(Program, TheTrayIconShowsTheMainWindowAndItsMenuEndsTheProgramWithZero)
{
    Program program;
    ProgramWindows const windows = program.wait_for_windows();
    ASSERT_TRUE(windows.complete());
    HWND const tray = tray_window_of(program.process_id());
    ASSERT_NE(tray, nullptr);

    PostMessageW(windows.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(eventually([&] { return !IsWindowVisible(windows.main); }));
    tray_notice(tray, WM_LBUTTONDOWN);
    tray_notice(tray, WM_LBUTTONUP);
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(windows.main) != FALSE; }));

    // The menu opens on the right button's release; its last entry, picked from the keyboard, is
    // "Salir".
    tray_notice(tray, WM_RBUTTONUP);
    std::this_thread::sleep_for(500ms); // the menu's own loop has to be running to take the keys
    velmora::test::press_keys({ VK_UP, VK_RETURN });
    EXPECT_EQ(program.wait_for_exit(), 0u);
}

TEST(Program, AChordAnotherProgramHoldsCostsOnlyThatChord)
{
    // This test holds the microphone chord, Ctrl+Shift+Space, the way another program would.
    ASSERT_TRUE(RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT, VK_SPACE));
    struct Release {
        ~Release() { UnregisterHotKey(nullptr, 1); }
    } release;

    Program program;
    ProgramWindows const windows = program.wait_for_windows();
    ASSERT_TRUE(windows.complete());
    EXPECT_EQ(program.wait_for_exit(0), DWORD(STILL_ACTIVE));

    PostMessageW(windows.main, WM_CLOSE, 0, 0);
    ASSERT_TRUE(eventually([&] { return !IsWindowVisible(windows.main); }));
    ASSERT_TRUE(start_unix(L"/usr/bin/xdotool key --clearmodifiers ctrl+shift+c"));
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(windows.main) != FALSE; }));
}

} // namespace
