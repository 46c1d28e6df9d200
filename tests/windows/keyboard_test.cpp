// Synthesized keys reach the focused window of this test as the program there would see them.

#include <windows.h>

#include <array>
#include <gtest/gtest.h>
#include <vector>

#include "platform/keyboard.h"

namespace {

using namespace velmora;

struct Seen {
    UINT message;
    WPARAM key;
    bool control_down; // the keyboard state when the message was handled
};

std::vector<Seen>* g_seen = nullptr;

LRESULT CALLBACK record_keys(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && g_seen)
        g_seen->push_back({ message, w, (GetKeyState(VK_CONTROL) & 0x8000) != 0 });
    return DefWindowProcW(window, message, w, l);
}

// A plain window of the test's own, in front and focused.
class FocusedWindow {
public:
    FocusedWindow()
    {
        WNDCLASSW window_class {};
        window_class.lpfnWndProc = record_keys;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"VelmoraKeyboardTest";
        RegisterClassW(&window_class);
        m_window = CreateWindowExW(0, L"VelmoraKeyboardTest", L"teclado", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200,
            120, nullptr, nullptr, window_class.hInstance, nullptr);
        if (!m_window)
            return;
        SetForegroundWindow(m_window);
        SetFocus(m_window);
        pump_until([] { return false; }, 300);
    }
    ~FocusedWindow()
    {
        if (m_window)
            DestroyWindow(m_window);
    }
    FocusedWindow(FocusedWindow const&) = delete;
    FocusedWindow& operator=(FocusedWindow const&) = delete;

    HWND handle() const { return m_window; }

    // Delivers this thread's messages until done() or the time is up (a lost key fails, not hangs).
    template<typename Done>
    static void pump_until(Done done, DWORD milliseconds)
    {
        ULONGLONG const deadline = GetTickCount64() + milliseconds;
        while (!done() && GetTickCount64() < deadline) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            Sleep(5);
        }
    }

private:
    HWND m_window { nullptr };
};

TEST(SendInputKeyboard, TheFocusedWindowSeesTheControlChordAfterTheReleases)
{
    FocusedWindow const window;
    ASSERT_NE(window.handle(), nullptr);
    ASSERT_EQ(GetFocus(), window.handle());

    std::vector<Seen> seen;
    g_seen = &seen;
    auto keyboard = create_keyboard();
    ASSERT_TRUE(keyboard.ok());

    // The releases of the paste's first batch: keys that are not down stay up.
    std::vector<KeyEvent> releases;
    for (std::uint16_t key : { 160, 161, 16, 164, 165, 18, 91, 92, 162, 163, 17, 76, 68 })
        releases.push_back({ key, KeyDirection::up });
    keyboard.value()->send(releases);
    std::array<KeyEvent, 4> const chord { { { 17, KeyDirection::down }, { 86, KeyDirection::down },
        { 86, KeyDirection::up }, { 17, KeyDirection::up } } };
    keyboard.value()->send(chord);
    auto const control_released = [&] {
        for (Seen const& s : seen) {
            if (s.message == WM_KEYUP && s.key == VK_CONTROL && !s.control_down)
                return true;
        }
        return false;
    };
    FocusedWindow::pump_until(control_released, 5000);
    g_seen = nullptr;

    // Only the chord's presses: a release of a key that was up presses nothing.
    std::vector<Seen> presses;
    for (Seen const& s : seen) {
        if (s.message == WM_KEYDOWN)
            presses.push_back(s);
    }
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].key, WPARAM(VK_CONTROL));
    EXPECT_EQ(presses[1].key, WPARAM('V'));
    EXPECT_TRUE(presses[1].control_down) << "V must arrive while Ctrl is held";
    ASSERT_TRUE(control_released());
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0) << "no key is left down";
    EXPECT_EQ(GetAsyncKeyState('V') & 0x8000, 0);
}

} // namespace
