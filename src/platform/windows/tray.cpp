#if !defined(_WIN32)
#    error "This file is the Windows implementation of platform/tray.h"
#endif

// Windows: the notification-area icon through Shell_NotifyIconW (shell32), with its menu as a
// popup menu (user32). The shell talks to the icon through a hidden top-level window of the tray's
// own: a message-only window would never hear "TaskbarCreated", the broadcast after Explorer
// restarts, on which the icon is added again.

#include <windows.h>

#include <shellapi.h>

#include "platform/tray.h"
#include "platform/windows/win_icon.h"
#include "platform/windows/win_text.h"

namespace velmora {

namespace {

constexpr UINT icon_message = WM_APP + 2;
constexpr UINT icon_id = 1;
constexpr wchar_t window_class_name[] = L"VelmoraTrayWindow";

HICON icon_from(TrayImage const& image) { return win::icon_from_rgba(image.width, image.height, image.rgba); }

class ShellTray final : public TrayCore {
public:
    ShellTray(TrayDescription const& description, IconHandler on_icon, MenuHandler on_menu, HWND window)
        : TrayCore(description, std::move(on_icon), std::move(on_menu))
        , m_window(window)
        , m_taskbar_created(RegisterWindowMessageW(L"TaskbarCreated"))
    {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_menu = CreatePopupMenu();
        for (std::size_t i = 0; i < entries().size(); ++i) {
            auto const& entry = entries()[i];
            if (entry.is_separator()) {
                AppendMenuW(m_menu, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            UINT const flags = MF_STRING | (entry.enabled ? 0 : MF_GRAYED);
            AppendMenuW(m_menu, flags, UINT_PTR(i + 1), win::to_wide(entry.text).c_str());
        }
        m_tooltip = win::to_wide(description.tooltip);
        if (description.image)
            m_icon = icon_from(*description.image);
        m_shown = add();
    }

    ~ShellTray() override
    {
        NOTIFYICONDATAW data = icon_data();
        Shell_NotifyIconW(NIM_DELETE, &data);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
        DestroyMenu(m_menu);
        if (m_icon)
            DestroyIcon(m_icon);
    }

    ShellTray(ShellTray const&) = delete;
    ShellTray& operator=(ShellTray const&) = delete;

    bool is_shown() const override { return m_shown; }

    Result<void> set_image(TrayImage const& image) override
    {
        HICON icon = icon_from(image);
        if (!icon)
            return make_error("dimensiones RGBA inválidas");
        if (m_icon)
            DestroyIcon(m_icon);
        m_icon = icon;
        NOTIFYICONDATAW data = icon_data();
        Shell_NotifyIconW(NIM_MODIFY, &data);
        return {};
    }

    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l)
    {
        auto* self = reinterpret_cast<ShellTray*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == icon_message && HIWORD(l) == icon_id) {
            self->icon_event(LOWORD(l), pointer_x(w), pointer_y(w));
            return 0;
        }
        if (self && message == self->m_taskbar_created && message != 0) {
            // A new shell has no icons of ours; one that is still there is replaced, not doubled.
            NOTIFYICONDATAW data = self->icon_data();
            Shell_NotifyIconW(NIM_DELETE, &data);
            self->m_shown = self->add();
            return 0;
        }
        return DefWindowProcW(window, message, w, l);
    }

private:
    // Version 4 events carry the pointer's place in the message's first parameter.
    static int pointer_x(WPARAM w) { return int(short(LOWORD(w))); }
    static int pointer_y(WPARAM w) { return int(short(HIWORD(w))); }

    NOTIFYICONDATAW icon_data() const
    {
        NOTIFYICONDATAW data {};
        data.cbSize = sizeof data;
        data.hWnd = m_window;
        data.uID = icon_id;
        data.uFlags = NIF_MESSAGE | NIF_TIP | NIF_SHOWTIP | (m_icon ? NIF_ICON : 0);
        data.uCallbackMessage = icon_message;
        data.hIcon = m_icon;
        lstrcpynW(data.szTip, m_tooltip.c_str(), int(std::size(data.szTip)));
        return data;
    }

    bool add()
    {
        NOTIFYICONDATAW data = icon_data();
        if (!Shell_NotifyIconW(NIM_ADD, &data))
            return false;
        // Version 4: the events carry the icon's id and the pointer's place.
        data.uVersion = NOTIFYICON_VERSION_4;
        Shell_NotifyIconW(NIM_SETVERSION, &data);
        return true;
    }

    void icon_event(UINT event, int x, int y)
    {
        TrayIconEvent report;
        switch (event) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            report.state = TrayButtonState::down;
            break;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            report.kind = TrayIconEvent::Kind::double_click;
            report.state = TrayButtonState::down;
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            report.state = TrayButtonState::up;
            break;
        case WM_MOUSEMOVE:
            report.kind = TrayIconEvent::Kind::move;
            break;
        default:
            return; // the shell's own notices (balloons, keyboard selection) are not clicks
        }
        if (event == WM_RBUTTONDOWN || event == WM_RBUTTONUP || event == WM_RBUTTONDBLCLK)
            report.button = TrayMouseButton::right;
        else if (event == WM_MBUTTONDOWN || event == WM_MBUTTONUP || event == WM_MBUTTONDBLCLK)
            report.button = TrayMouseButton::middle;
        if (report_icon_event(report))
            popup(x, y);
    }

    void popup(int x, int y)
    {
        // The menu closes when the user clicks elsewhere only if our window is in front.
        SetForegroundWindow(m_window);
        UINT const chosen
            = UINT(TrackPopupMenu(m_menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0, m_window, nullptr));
        PostMessageW(m_window, WM_NULL, 0, 0);
        if (chosen >= 1 && chosen <= entries().size())
            activate_menu_item(entries()[chosen - 1].id);
    }

    HWND m_window;
    UINT m_taskbar_created;
    HMENU m_menu { nullptr };
    HICON m_icon { nullptr };
    std::wstring m_tooltip;
    bool m_shown { false };
};

} // namespace

Result<std::unique_ptr<Tray>> Tray::create(TrayDescription description, IconHandler on_icon, MenuHandler on_menu)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = ShellTray::window_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = window_class_name;
    if (!RegisterClassW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return make_error("no se pudo crear la ventana del icono de la bandeja");
    HWND window = CreateWindowExW(
        WS_EX_TOOLWINDOW, window_class_name, L"Velmora", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window)
        return make_error("no se pudo crear la ventana del icono de la bandeja");
    return std::unique_ptr<Tray>(
        std::make_unique<ShellTray>(description, std::move(on_icon), std::move(on_menu), window));
}

} // namespace velmora
