// Pointer state on X11 through a connection of the caller's own, so the poller thread never shares
// one with the toolkit. Needs libx11.
#if !defined(__linux__)
#    error "This file is for Linux only."
#endif

#include "platform/pointer.h"

#include <X11/Xlib.h>

namespace velmora {

namespace {

class X11PointerState final : public PointerState {
public:
    explicit X11PointerState(Display* display)
        : m_display(display)
    { }
    ~X11PointerState() override { XCloseDisplay(m_display); }

    bool left_or_right_held() override
    {
        auto query = query_pointer();
        return query && (query->mask & (Button1Mask | Button3Mask)) != 0;
    }

    std::optional<PhysicalPosition> position() override
    {
        auto query = query_pointer();
        if (!query)
            return std::nullopt;
        return PhysicalPosition { query->root_x, query->root_y };
    }

private:
    struct Query {
        int root_x;
        int root_y;
        unsigned mask;
    };

    std::optional<Query> query_pointer()
    {
        ::Window root = 0, child = 0;
        int root_x = 0, root_y = 0, x = 0, y = 0;
        unsigned mask = 0;
        if (!XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &root_x, &root_y, &x, &y, &mask))
            return std::nullopt;
        return Query { root_x, root_y, mask };
    }

    Display* m_display;
};

} // namespace

Result<std::unique_ptr<PointerState>> PointerState::create()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return make_error("no se pudo abrir la pantalla X11 para leer el ratón");
    return std::unique_ptr<PointerState>(std::make_unique<X11PointerState>(display));
}

} // namespace velmora
