// GoogleTest before Xlib: Xlib's macros (None, Bool, Status) break its headers.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <array>
// clang-format on

#include "desktop/clipboard_commands.h"

namespace velmora {
namespace {

bool key_is_down(Display* display, KeySym symbol)
{
    std::array<char, 32> keys {};
    XQueryKeymap(display, keys.data());
    KeyCode const code = XKeysymToKeycode(display, symbol);
    return (keys[code / 8] >> (code % 8)) & 1;
}

TEST(XTestKeyboard, TheCtrlChordReleasesAModifierStillHeldFromTheHotkey)
{
    auto keyboard = create_keyboard();
    ASSERT_TRUE(keyboard.ok()) << keyboard.error().text;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    // The user still holds Shift and L of Ctrl+Shift+L.
    KeyEvent const held[] = { { 160, KeyDirection::down }, { 76, KeyDirection::down } };
    keyboard.value()->send(held);
    EXPECT_TRUE(key_is_down(display, XK_Shift_L));
    EXPECT_TRUE(key_is_down(display, XK_l));

    send_ctrl_key(*keyboard.value(), virtual_key::c, system_sleeper());
    EXPECT_FALSE(key_is_down(display, XK_Shift_L));
    EXPECT_FALSE(key_is_down(display, XK_l));
    EXPECT_FALSE(key_is_down(display, XK_Control_L));
    EXPECT_FALSE(key_is_down(display, XK_c));
    XCloseDisplay(display);
}

} // namespace
} // namespace velmora
