#if !defined(__linux__)
#    error "This file is the Linux implementation of platform/keyboard.h"
#endif

// Key presses for the focused program through the XTest extension, on an X connection of this
// object's own so it may run on any thread. Needs: libx11-dev, libxtst-dev (X11, Xtst).

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <array>
#include <mutex>

#include "platform/keyboard.h"
#include "platform/linux/x11_display.h"

namespace velmora {

namespace {

KeySym keysym_for(std::uint16_t virtual_key)
{
    if (virtual_key >= 'A' && virtual_key <= 'Z')
        return XK_a + (virtual_key - 'A');
    switch (virtual_key) {
    case 16:
    case 160:
        return XK_Shift_L;
    case 161:
        return XK_Shift_R;
    case 17:
    case 162:
        return XK_Control_L;
    case 163:
        return XK_Control_R;
    case 18:
    case 164:
        return XK_Alt_L;
    case 165:
        return XK_Alt_R;
    case 91:
        return XK_Super_L;
    case 92:
        return XK_Super_R;
    default:
        return NoSymbol;
    }
}

class XTestKeyboard final : public Keyboard {
public:
    explicit XTestKeyboard(XDisplayPtr display)
        : m_display(std::move(display))
    { }

    void send(std::span<KeyEvent const> events) override
    {
        std::lock_guard lock(m_mutex);
        // The keys held right now: a release is sent only for a key that is down, so keys that are
        // up stay untouched, as they would on a real keyboard.
        std::array<char, 32> held {};
        XQueryKeymap(m_display.get(), held.data());
        auto const is_down = [&](KeyCode code) { return (held[code / 8] >> (code % 8)) & 1; };
        auto const set_down = [&](KeyCode code, bool down) {
            if (down)
                held[code / 8] = char(held[code / 8] | (1 << (code % 8)));
            else
                held[code / 8] = char(held[code / 8] & ~(1 << (code % 8)));
        };
        for (KeyEvent const& event : events) {
            KeySym const symbol = keysym_for(event.virtual_key);
            if (symbol == NoSymbol)
                continue;
            KeyCode const code = XKeysymToKeycode(m_display.get(), symbol);
            if (code == 0)
                continue; // the layout has no such key
            bool const press = event.direction == KeyDirection::down;
            if (!press && !is_down(code))
                continue;
            XTestFakeKeyEvent(m_display.get(), code, press ? True : False, CurrentTime);
            set_down(code, press);
        }
        XSync(m_display.get(), False);
    }

private:
    std::mutex m_mutex;
    XDisplayPtr m_display;
};

} // namespace

Result<std::unique_ptr<Keyboard>> create_keyboard()
{
    XDisplayPtr display = open_x_display();
    if (!display)
        return make_error("no se pudo abrir la pantalla X para el teclado");
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor))
        return make_error("el servidor X no ofrece la extensión XTest");
    return std::unique_ptr<Keyboard>(new XTestKeyboard(std::move(display)));
}

} // namespace velmora
