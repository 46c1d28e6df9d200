// Pointer state on X11 through a connection of the caller's own, so the poller thread never shares
// one with the toolkit. Needs libx11.
#if !defined(__linux__)
#    error "This file is for Linux only."
#endif

#include "platform/pointer.h"

#include "platform/linux/x11_display.h"

#include <X11/Xlib.h>

namespace velmora {

namespace {

class X11PointerState final : public PointerState {
public:
    explicit X11PointerState(XDisplayPtr display)
        : m_display(std::move(display))
    { }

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
        if (!XQueryPointer(
                m_display.get(), DefaultRootWindow(m_display.get()), &root, &child, &root_x, &root_y, &x, &y, &mask))
            return std::nullopt;
        return Query { root_x, root_y, mask };
    }

    XDisplayPtr m_display;
};

} // namespace

Result<std::unique_ptr<PointerState>> PointerState::create()
{
    XDisplayPtr display = open_x_display();
    if (!display)
        return make_error("no se pudo abrir la pantalla X11 para leer el ratón");
    return std::unique_ptr<PointerState>(std::make_unique<X11PointerState>(std::move(display)));
}

} // namespace velmora
