#pragma once

#if !defined(__linux__)
#    error "Linux only"
#endif

// Whether a drag and drop between programs is under way on the display. A window shaped to what it
// draws has no pixel under an empty drop zone, so a drag passing over it would find the window
// below instead; while a drag is under way it takes its whole frame, and its own shape again once
// the drag ends.
//
// On X11 a drag begins when its source takes the XdndSelection selection, and every drag of every
// toolkit takes it anew. Sources do not give it up when the drop is done, so the end is seen from
// the pointer: a drag is carried by a held button and ends when no button is held any more.

#include <functional>
#include <memory>

namespace velmora {

// What the watcher is told of the display.
class DragSignals {
public:
    virtual ~DragSignals() = default;
    // From then on `changed(owned)` is called each time a program takes the drag selection (owned)
    // or its owner lets it go or goes away (not owned).
    virtual void watch_owner(std::function<void(bool owned)> changed) = 0;
    // Whether a pointer button is held now.
    virtual bool button_held() = 0;
    // `tick` is called every little while until `stop_ticking`.
    virtual void start_ticking(std::function<void()> tick) = 0;
    virtual void stop_ticking() = 0;
};

class DragWatch {
public:
    // `changed(dragging)` is called each time a drag begins or ends, never twice the same.
    DragWatch(std::unique_ptr<DragSignals> signals, std::function<void(bool dragging)> changed);
    ~DragWatch();
    DragWatch(DragWatch const&) = delete;
    DragWatch& operator=(DragWatch const&) = delete;

    bool dragging() const { return m_dragging; }

private:
    void owner_changed(bool owned);
    void tick();
    void set_dragging(bool dragging);

    std::unique_ptr<DragSignals> m_signals;
    std::function<void(bool)> m_changed;
    bool m_dragging { false };
};

// The display's own signals (XFixes selection notices and the pointer's state), or null when the
// display cannot tell them (not X11, or no XFixes).
std::unique_ptr<DragSignals> display_drag_signals();

} // namespace velmora
