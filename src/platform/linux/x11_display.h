#pragma once

#if !defined(__linux__)
#    error "This file belongs to the Linux backend"
#endif

// Linux: Xlib. The owner of an X connection of the backend's own (the hotkeys, the keyboard and the
// pointer each keep one, apart from the toolkit's), so every path out of its owner closes it.

#include <X11/Xlib.h>

#include <memory>

namespace velmora {

struct XDisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

using XDisplayPtr = std::unique_ptr<Display, XDisplayClose>;

// A new connection to the default display; null when there is none.
inline XDisplayPtr open_x_display() { return XDisplayPtr(XOpenDisplay(nullptr)); }

} // namespace velmora
