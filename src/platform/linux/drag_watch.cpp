#if !defined(__linux__)
#    error "Linux only"
#endif

// Needs: libgtk-3-dev, libxfixes-dev. Every function here runs on the loop thread.

#include "platform/linux/drag_watch.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <utility>

// Xlib last: its macros clash with the headers above.
#include <X11/extensions/Xfixes.h>

namespace velmora {

DragWatch::DragWatch(std::unique_ptr<DragSignals> signals, std::function<void(bool dragging)> changed)
    : m_signals(std::move(signals))
    , m_changed(std::move(changed))
{
    m_signals->watch_owner([this](bool owned) { owner_changed(owned); });
}

DragWatch::~DragWatch()
{
    if (m_dragging)
        m_signals->stop_ticking();
}

void DragWatch::owner_changed(bool owned)
{
    // A selection taken with no button held is not a drag the pointer carries (or one already
    // dropped before the notice came): nothing to follow.
    set_dragging(owned && m_signals->button_held());
}

void DragWatch::tick()
{
    if (!m_signals->button_held())
        set_dragging(false);
}

void DragWatch::set_dragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    if (dragging)
        m_signals->start_ticking([this] { tick(); });
    else
        m_signals->stop_ticking();
    m_changed(dragging);
}

namespace {

// Often enough that the window is its own shape again before the pointer has gone far from the
// drop.
constexpr guint tick_every_ms = 50;

class XDragSignals final : public DragSignals {
public:
    XDragSignals(Display* display, int fixes_event_base)
        : m_display(display)
        , m_fixes_event_base(fixes_event_base)
        , m_selection(XInternAtom(display, "XdndSelection", False))
    { }

    ~XDragSignals() override
    {
        stop_ticking();
        if (m_watching) {
            XFixesSelectSelectionInput(m_display, DefaultRootWindow(m_display), m_selection, 0);
            gdk_window_remove_filter(nullptr, &XDragSignals::filter, this);
        }
    }

    void watch_owner(std::function<void(bool owned)> changed) override
    {
        m_owner_changed = std::move(changed);
        if (m_watching)
            return;
        m_watching = true;
        gdk_window_add_filter(nullptr, &XDragSignals::filter, this);
        XFixesSelectSelectionInput(m_display, DefaultRootWindow(m_display), m_selection,
            XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
                | XFixesSelectionClientCloseNotifyMask);
        XFlush(m_display);
    }

    bool button_held() override
    {
        Window root = 0, child = 0;
        int root_x = 0, root_y = 0, x = 0, y = 0;
        unsigned mask = 0;
        if (!XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &root_x, &root_y, &x, &y, &mask))
            return false;
        return (mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) != 0;
    }

    void start_ticking(std::function<void()> tick) override
    {
        stop_ticking();
        m_tick = std::move(tick);
        m_timer = g_timeout_add(
            tick_every_ms,
            +[](gpointer data) -> gboolean {
                static_cast<XDragSignals*>(data)->m_tick();
                return G_SOURCE_CONTINUE;
            },
            this);
    }

    void stop_ticking() override
    {
        if (m_timer)
            g_source_remove(m_timer);
        m_timer = 0;
    }

private:
    static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data)
    {
        auto* self = static_cast<XDragSignals*>(data);
        auto* event = static_cast<XEvent*>(native);
        if (event->type != self->m_fixes_event_base + XFixesSelectionNotify)
            return GDK_FILTER_CONTINUE;
        auto* notice = reinterpret_cast<XFixesSelectionNotifyEvent*>(event);
        if (notice->selection != self->m_selection || !self->m_owner_changed)
            return GDK_FILTER_CONTINUE;
        // The toolkit's own clipboard may watch selections too: the notice is left for it.
        self->m_owner_changed(notice->subtype == XFixesSetSelectionOwnerNotify && notice->owner != None);
        return GDK_FILTER_CONTINUE;
    }

    Display* m_display;
    int m_fixes_event_base;
    Atom m_selection;
    bool m_watching { false };
    std::function<void(bool)> m_owner_changed;
    std::function<void()> m_tick;
    guint m_timer { 0 };
};

} // namespace

std::unique_ptr<DragSignals> display_drag_signals()
{
    GdkDisplay* gdk = gdk_display_get_default();
    if (!gdk || !GDK_IS_X11_DISPLAY(gdk))
        return nullptr;
    Display* display = gdk_x11_display_get_xdisplay(gdk);
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    // Selection notices came with the extension's first version; asking the version is what lets
    // this client use it at all.
    if (!XFixesQueryExtension(display, &event_base, &error_base) || !XFixesQueryVersion(display, &major, &minor)
        || major < 1)
        return nullptr;
    return std::make_unique<XDragSignals>(display, event_base);
}

} // namespace velmora
