#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

// A see-through window that is only what its page draws: shaped to nothing while the page draws
// nothing, taking clicks only where it draws, and, on a screen without a compositor (where the
// parts the page leaves clear would show as solid black), cut to what it draws over a solid
// background. The window stays mapped, so its page keeps running as a shown page. While a drag
// between programs is under way it is its whole frame, so a drop zone it leaves clear still finds
// the drop.

#include <gtk/gtk.h>
#include <memory>

namespace velmora {

class DragWatch;

class ContentShape {
public:
    // Owned by the window from then on. `shown` is whether the program wants the window shown.
    static ContentShape& attach(GtkWidget* window, bool shown);
    // The window's shaper, or null for a window without one.
    static ContentShape* of(GtkWidget* window);

    ~ContentShape();
    ContentShape(ContentShape const&) = delete;
    ContentShape& operator=(ContentShape const&) = delete;

    // What the program asked for.
    void set_shown(bool shown);
    bool shown() const { return m_shown; }
    // Whether the page takes the mouse where it draws; it never does where it draws nothing.
    void set_takes_input(bool takes_input);

    // Loop thread: looks at what the page draws now and fits the window to it.
    void look();

private:
    explicit ContentShape(GtkWidget* window, bool shown);
    void keep_looking();
    void fit(cairo_region_t* drawn);
    void drag_changed(bool dragging);

    GtkWidget* m_window;
    bool m_shown;
    bool m_takes_input { false };
    bool m_drawn { false };
    bool m_looking { false }; // a snapshot is under way
    guint m_timer { 0 };
    guint m_watchdog { 0 };
    unsigned m_generation { 0 };
    bool m_dragging { false };
    std::unique_ptr<DragWatch> m_drags;
};

} // namespace velmora
