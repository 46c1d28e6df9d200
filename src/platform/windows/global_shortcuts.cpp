#if !defined(_WIN32)
#    error "This file is the Windows implementation of platform/global_shortcuts.h"
#endif

// Windows: RegisterHotKey (user32) on a thread of the service's own, whose message queue receives
// the chords wherever the focus is. The system reports only the press; the release is seen by
// watching the chord's key go up, checked on a short timer while it is held.

#include <windows.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "platform/global_shortcuts.h"
#include "platform/windows/win_error.h"

namespace velmora {

namespace {

// A registration to run on the service thread: its message carries the task's address.
constexpr UINT register_message = WM_APP + 1;
// How often a held chord's key is looked at; well under a human key press.
constexpr UINT release_check_ms = 15;

UINT virtual_key_for(ShortcutKey key)
{
    switch (key) {
    case ShortcutKey::space:
        return VK_SPACE;
    case ShortcutKey::c:
        return 'C';
    case ShortcutKey::d:
        return 'D';
    case ShortcutKey::l:
        return 'L';
    }
    return 0;
}

UINT windows_modifiers(std::uint8_t modifiers)
{
    UINT mask = MOD_NOREPEAT; // the keyboard's auto-repeat is not a second press
    if (modifiers & modifier_ctrl)
        mask |= MOD_CONTROL;
    if (modifiers & modifier_alt)
        mask |= MOD_ALT;
    if (modifiers & modifier_shift)
        mask |= MOD_SHIFT;
    return mask;
}

class HotKeyShortcuts final : public GlobalShortcuts {
public:
    explicit HotKeyShortcuts(Handler handler)
        : m_handler(std::move(handler))
    {
        std::promise<DWORD> started;
        auto thread_id = started.get_future();
        m_thread = std::thread([this, &started] { run(started); });
        m_thread_id = thread_id.get();
    }

    ~HotKeyShortcuts() override
    {
        PostThreadMessageW(m_thread_id, WM_QUIT, 0, 0);
        m_thread.join();
    }

    HotKeyShortcuts(HotKeyShortcuts const&) = delete;
    HotKeyShortcuts& operator=(HotKeyShortcuts const&) = delete;

    Result<void> register_shortcut(Shortcut shortcut) override
    {
        std::packaged_task<Result<void>()> task([this, shortcut] { return take(shortcut); });
        auto result = task.get_future();
        if (!PostThreadMessageW(m_thread_id, register_message, 0, reinterpret_cast<LPARAM>(&task)))
            return win::last_error();
        return result.get();
    }

private:
    struct Held {
        Shortcut shortcut;
        UINT virtual_key;
    };

    // Service thread only.
    Result<void> take(Shortcut shortcut)
    {
        UINT const key = virtual_key_for(shortcut.key);
        if (key == 0)
            return make_error("el teclado no tiene la tecla de este atajo");
        int const id = m_next_id++;
        if (!RegisterHotKey(nullptr, id, windows_modifiers(shortcut.modifiers), key)) {
            DWORD const error = GetLastError();
            if (error == ERROR_HOTKEY_ALREADY_REGISTERED)
                return make_error("otro programa ya usa esta combinación de teclas");
            return win::os_error(error);
        }
        m_bindings.emplace(id, Held { shortcut, key });
        return {};
    }

    // Service thread only.
    void pressed(int id)
    {
        auto binding = m_bindings.find(id);
        if (binding == m_bindings.end() || m_held.contains(id))
            return;
        m_held.emplace(id, binding->second);
        if (!m_timer)
            m_timer = SetTimer(nullptr, 0, release_check_ms, nullptr);
        m_handler(binding->second.shortcut, ShortcutState::pressed);
    }

    // Service thread only: every chord whose key is up now has been released.
    void check_releases()
    {
        for (auto it = m_held.begin(); it != m_held.end();) {
            if (GetAsyncKeyState(static_cast<int>(it->second.virtual_key)) & 0x8000) {
                ++it;
                continue;
            }
            Shortcut const shortcut = it->second.shortcut;
            it = m_held.erase(it);
            m_handler(shortcut, ShortcutState::released);
        }
        if (m_held.empty() && m_timer) {
            KillTimer(nullptr, m_timer);
            m_timer = 0;
        }
    }

    void run(std::promise<DWORD>& started)
    {
        MSG message;
        // The thread's queue exists once it has asked for a message; only then may others post.
        PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        started.set_value(GetCurrentThreadId());
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.hwnd != nullptr) {
                DispatchMessageW(&message);
                continue;
            }
            switch (message.message) {
            case register_message:
                (*reinterpret_cast<std::packaged_task<Result<void>()>*>(message.lParam))();
                break;
            case WM_HOTKEY:
                pressed(static_cast<int>(message.wParam));
                break;
            case WM_TIMER:
                check_releases();
                break;
            default:
                break;
            }
        }
        for (auto const& [id, binding] : m_bindings)
            UnregisterHotKey(nullptr, id);
        if (m_timer)
            KillTimer(nullptr, m_timer);
    }

    Handler m_handler;
    std::thread m_thread;
    DWORD m_thread_id { 0 };
    // The service thread's alone.
    int m_next_id { 1 };
    std::map<int, Held> m_bindings;
    std::map<int, Held> m_held;
    UINT_PTR m_timer { 0 };
};

} // namespace

Result<std::unique_ptr<GlobalShortcuts>> GlobalShortcuts::create(Handler handler)
{
    return std::unique_ptr<GlobalShortcuts>(std::make_unique<HotKeyShortcuts>(std::move(handler)));
}

} // namespace velmora
