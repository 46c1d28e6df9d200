#if !defined(__linux__)
#    error "Linux only"
#endif

// Needs: libgtk-3-dev, libwebkit2gtk-4.1-dev. Every function here runs on the loop thread.
//
// What the page draws is read from a snapshot of the view with a clear background: the region where
// it is more than half opaque. A snapshot costs the web process one paint of a small window, so it
// is taken only while the window is mapped or about to be, a few times a second, which is enough for
// a capsule that grows and shrinks over a fraction of a second.

#include "platform/linux/content_shape.h"

#include "platform/linux/drag_watch.h"
#include "platform/linux/glib_ptr.h"
#include "platform/linux/webkit_ptr.h"

#include <memory>
#include <webkit2/webkit2.h>

namespace velmora {

namespace {

constexpr char const* data_key = "velmora-content-shape";
constexpr guint look_every_ms = 120;
// While nothing is drawn and no input taken: a page may still begin to draw (its first load, a
// notice), and is seen within this.
constexpr guint look_idle_every_ms = 1000;

// Behind what the page draws when nothing can blend it with the desktop: the capsule's own dark, so
// its soft edges and translucent fill read as the capsule, not as a grey box.
constexpr GdkRGBA solid_background { 0.027, 0.031, 0.047, 1.0 };
constexpr GdkRGBA clear_background { 0, 0, 0, 0 };

WebKitWebView* view_of(GtkWidget* window)
{
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    return child && WEBKIT_IS_WEB_VIEW(child) ? WEBKIT_WEB_VIEW(child) : nullptr;
}

bool composited(GtkWidget* window) { return gdk_screen_is_composited(gtk_widget_get_screen(window)); }

// The snapshot's answer may come after the window is gone; the window is held weakly until then.
struct Asked {
    Asked(GtkWidget* asking, unsigned look)
        : window(asking)
        , generation(look)
    {
        g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
    }
    ~Asked()
    {
        if (window)
            g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
    }
    Asked(Asked const&) = delete;
    Asked& operator=(Asked const&) = delete;
    GtkWidget* window;
    unsigned generation;
};

// A snapshot the engine has not answered by then (a page that has not presented a frame yet may
// hold it back) is given up and asked again.
constexpr guint snapshot_wait_ms = 1000;

using CairoSurfacePtr = HandlePtr<cairo_surface_t, cairo_surface_destroy>;

} // namespace

ContentShape& ContentShape::attach(GtkWidget* window, bool shown)
{
    auto* shape = new ContentShape(window, shown);
    g_object_set_data_full(
        G_OBJECT(window), data_key, shape, [](gpointer data) { delete static_cast<ContentShape*>(data); });
    return *shape;
}

ContentShape* ContentShape::of(GtkWidget* window)
{
    return window ? static_cast<ContentShape*>(g_object_get_data(G_OBJECT(window), data_key)) : nullptr;
}

ContentShape::ContentShape(GtkWidget* window, bool shown)
    : m_window(window)
    , m_shown(shown)
{
    // No click lands on the window before its page says it takes any.
    CairoRegionPtr empty(cairo_region_create());
    gtk_widget_input_shape_combine_region(m_window, empty.get());
    g_signal_connect_swapped(gtk_widget_get_screen(m_window), "composited-changed",
        G_CALLBACK(+[](ContentShape* self) { self->look(); }), this);
    if (auto signals = display_drag_signals())
        m_drags = std::make_unique<DragWatch>(std::move(signals), [this](bool dragging) { drag_changed(dragging); });
}

ContentShape::~ContentShape()
{
    if (m_timer)
        g_source_remove(m_timer);
    if (m_watchdog)
        g_source_remove(m_watchdog);
    g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(m_window), this);
}

void ContentShape::set_shown(bool shown)
{
    m_shown = shown;
    if (!shown) {
        gtk_widget_hide(m_window);
        return;
    }
    gtk_widget_show(m_window);
    look();
}

void ContentShape::set_takes_input(bool takes_input)
{
    m_takes_input = takes_input;
    if (!takes_input && !m_dragging) {
        CairoRegionPtr empty(cairo_region_create());
        gtk_widget_input_shape_combine_region(m_window, empty.get());
    }
    look();
}

void ContentShape::look()
{
    if (m_timer) {
        g_source_remove(m_timer);
        m_timer = 0;
    }
    if (m_looking)
        return;
    WebKitWebView* view = view_of(m_window);
    if (!view)
        return;
    GdkRGBA const& background = composited(m_window) ? clear_background : solid_background;
    GdkRGBA current {};
    webkit_web_view_get_background_color(view, &current);
    if (!gdk_rgba_equal(&current, &background))
        webkit_web_view_set_background_color(view, &background);
    m_looking = true;
    unsigned generation = ++m_generation;
    m_watchdog = g_timeout_add(
        snapshot_wait_ms,
        +[](gpointer data) -> gboolean {
            auto* self = static_cast<ContentShape*>(data);
            self->m_watchdog = 0;
            self->m_looking = false;
            ++self->m_generation; // the late answer, if it comes, is dropped
            self->look();
            return G_SOURCE_REMOVE;
        },
        this);
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
            GError* error = nullptr;
            CairoSurfacePtr surface(webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error));
            GErrorPtr failure(error);
            ContentShape* self = asked->window ? of(asked->window) : nullptr;
            if (!self || asked->generation != self->m_generation)
                return;
            if (self->m_watchdog)
                g_source_remove(self->m_watchdog);
            self->m_watchdog = 0;
            self->m_looking = false;
            // A page between two loads has nothing to show yet; the next look asks again.
            if (surface) {
                CairoRegionPtr drawn(gdk_cairo_region_create_from_surface(surface.get()));
                self->fit(drawn.get());
            }
            self->keep_looking();
        },
        new Asked(m_window, generation));
}

void ContentShape::drag_changed(bool dragging)
{
    m_dragging = dragging;
    if (dragging) {
        // At once, not after the next snapshot: the drag's source looks for its target as the
        // pointer moves.
        gtk_widget_input_shape_combine_region(m_window, nullptr);
        gtk_widget_shape_combine_region(m_window, nullptr);
    }
    look();
}

void ContentShape::fit(cairo_region_t* drawn)
{
    m_drawn = !cairo_region_is_empty(drawn);
    if (m_dragging) {
        gtk_widget_input_shape_combine_region(m_window, nullptr);
        gtk_widget_shape_combine_region(m_window, nullptr);
        return;
    }
    CairoRegionPtr empty(cairo_region_create());
    gtk_widget_input_shape_combine_region(m_window, m_takes_input ? drawn : empty.get());
    // Where nothing is drawn the window is shaped to nothing, composited or not: nothing of it
    // shows and no click lands on it, while its page stays a shown page that runs its animations.
    bool whole = composited(m_window) && m_drawn;
    gtk_widget_shape_combine_region(m_window, whole ? nullptr : drawn);
}

void ContentShape::keep_looking()
{
    if (!m_shown || m_timer)
        return;
    bool busy = m_takes_input || m_drawn || m_dragging;
    m_timer = g_timeout_add(
        busy ? look_every_ms : look_idle_every_ms,
        +[](gpointer data) -> gboolean {
            auto* self = static_cast<ContentShape*>(data);
            self->m_timer = 0;
            self->look();
            return G_SOURCE_REMOVE;
        },
        this);
}

} // namespace velmora
