// The main window's own title bar and the page's dialogs, in the real start-up over the probe's
// window-frame page: the page makes the window calls the v3 title bar makes and asks confirm,
// alert and prompt, while this suite presses what a user would press (XTest) and reads main's X11
// window.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "integration_support.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using namespace velmora::integration;

constexpr int screen_width = 1920, screen_height = 1080;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool mapped = false;

    bool operator==(Geometry const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Geometry const& g)
{
    return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y << (g.mapped ? " mapped" : " unmapped");
}

// The desktop around the program. Xvfb runs no window manager, so what the toolkit asks of one
// (minimise, maximise, restore) reaches the root window and nobody answers: this stand-in answers
// those requests for main as a window manager would and lists what it was asked. Moving needs no
// manager: without one the toolkit moves the window itself. It is also the user's pointer and
// keyboard.
class StandInDesktop {
public:
    StandInDesktop()
        : m_display(XOpenDisplay(nullptr))
    {
        // A window read while it goes away (a dialog closing) is an error to pass over.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (m_display)
            XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    }
    StandInDesktop(StandInDesktop const&) = delete;
    StandInDesktop& operator=(StandInDesktop const&) = delete;
    ~StandInDesktop()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    explicit operator bool() const { return m_display != nullptr; }

    void manage(::Window window) { m_managed = window; }
    std::vector<std::string> const& requests() const { return m_requests; }

    // Answers the requests that have arrived for the managed window.
    void serve()
    {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != ClientMessage || event.xclient.window != m_managed || m_managed == 0)
                continue;
            auto const& message = event.xclient;
            if (message.message_type == atom("WM_CHANGE_STATE") && message.data.l[0] == IconicState) {
                m_requests.push_back("minimise");
                set_state({ "_NET_WM_STATE_HIDDEN" });
                XUnmapWindow(m_display, m_managed);
            } else if (message.message_type == atom("_NET_WM_STATE")
                && static_cast<Atom>(message.data.l[1]) == atom("_NET_WM_STATE_MAXIMIZED_VERT")
                && static_cast<Atom>(message.data.l[2]) == atom("_NET_WM_STATE_MAXIMIZED_HORZ")) {
                constexpr long remove = 0, add = 1;
                bool maximized = has_state(m_managed, "_NET_WM_STATE_MAXIMIZED_VERT");
                bool maximize = message.data.l[0] == add || (message.data.l[0] != remove && !maximized);
                m_requests.push_back(maximize ? "maximise" : "restore");
                if (maximize && !maximized) {
                    m_restored = geometry(m_managed);
                    set_state({ "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ" });
                    XMoveResizeWindow(m_display, m_managed, 0, 0, screen_width, screen_height);
                } else if (!maximize && maximized) {
                    set_state({});
                    XMoveResizeWindow(m_display, m_managed, m_restored.x, m_restored.y,
                        static_cast<unsigned>(m_restored.width), static_cast<unsigned>(m_restored.height));
                }
            }
            XSync(m_display, False);
        }
    }

    // The top-level windows titled so, transient for `owner` (0: for none), mapped ones only.
    std::vector<::Window> shown(std::string const& title, ::Window owner) const
    {
        std::vector<::Window> found;
        for (::Window window : top_levels()) {
            ::Window transient = 0;
            if (!XGetTransientForHint(m_display, window, &transient))
                transient = 0;
            if (transient == owner && geometry(window).mapped && text(window, "_NET_WM_NAME") == title)
                found.push_back(window);
        }
        return found;
    }

    Geometry geometry(::Window window) const
    {
        Geometry g;
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(m_display, window, &attributes))
            return g;
        ::Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &g.x, &g.y, &child);
        g.width = attributes.width;
        g.height = attributes.height;
        g.mapped = attributes.map_state == IsViewable;
        return g;
    }

    bool has_state(::Window window, char const* state) const
    {
        auto states = atoms(window, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), atom(state)) != states.end();
    }
    bool is_dialog(::Window window) const
    {
        return atoms(window, "_NET_WM_WINDOW_TYPE") == std::vector { atom("_NET_WM_WINDOW_TYPE_DIALOG") };
    }
    // What the window asks of the window manager's frame: its _MOTIF_WM_HINTS decorations, when set.
    std::optional<bool> decorated(::Window window) const
    {
        auto hints = cardinals(window, "_MOTIF_WM_HINTS", atom("_MOTIF_WM_HINTS"));
        constexpr long decorations_flag = 2;
        if (hints.size() < 3 || !(hints[0] & decorations_flag))
            return std::nullopt;
        return hints[2] != 0;
    }
    // A window manager gives the keyboard to a dialog as it appears; without one nobody does.
    void focus(::Window window) const
    {
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }

    // Whether another client holds the pointer, as the toolkit does while it moves a window: a
    // press made then goes to the holder, not to the window under the pointer.
    bool pointer_held() const
    {
        int grab = XGrabPointer(m_display, DefaultRootWindow(m_display), False, ButtonPressMask, GrabModeAsync,
            GrabModeAsync, 0, 0, CurrentTime);
        if (grab == GrabSuccess)
            XUngrabPointer(m_display, CurrentTime);
        XSync(m_display, False);
        return grab == AlreadyGrabbed;
    }

    void move_pointer(int x, int y) const
    {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XSync(m_display, False);
    }
    void button(bool down) const
    {
        XTestFakeButtonEvent(m_display, 1, down ? True : False, CurrentTime);
        XSync(m_display, False);
    }
    void click(int x, int y) const
    {
        move_pointer(x, y);
        button(true);
        button(false);
    }
    // Keys by their X names: "Return", "Escape", "h".
    void press_keys(std::vector<std::string> const& names) const
    {
        for (auto const& name : names) {
            KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(name.c_str()));
            XTestFakeKeyEvent(m_display, code, True, CurrentTime);
            XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        }
        XSync(m_display, False);
    }

private:
    Atom atom(char const* name) const { return XInternAtom(m_display, name, False); }

    std::vector<::Window> top_levels() const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<::Window> windows;
        XSync(m_display, False);
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) && children) {
            windows.assign(children, children + count);
            XFree(children);
        }
        return windows;
    }

    std::vector<long> cardinals(::Window window, char const* name, Atom type) const
    {
        Atom actual = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(
                m_display, window, atom(name), 0, 64, False, type, &actual, &format, &items, &after, &data)
                == Success
            && data && format == 32)
            values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
        if (data)
            XFree(data);
        return values;
    }
    std::vector<Atom> atoms(::Window window, char const* name) const
    {
        auto values = cardinals(window, name, XA_ATOM);
        return { values.begin(), values.end() };
    }
    std::string text(::Window window, char const* name) const
    {
        XTextProperty property {};
        std::string value;
        if (XGetTextProperty(m_display, window, &property, atom(name)) && property.value)
            value.assign(reinterpret_cast<char*>(property.value), property.nitems);
        if (property.value)
            XFree(property.value);
        return value;
    }
    void set_state(std::vector<char const*> const& names)
    {
        std::vector<Atom> states;
        for (auto name : names)
            states.push_back(atom(name));
        XChangeProperty(m_display, m_managed, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
    }

    ::Display* m_display;
    ::Window m_managed { 0 };
    Geometry m_restored;
    std::vector<std::string> m_requests;
};

// Where the window-frame page puts its controls (frame.html), from the window's top-left corner.
struct Point {
    int x, y;
};
constexpr Point minimize_button { 950, 22 }, maximize_button { 1060, 22 }, bar_spot { 300, 22 };
constexpr Point confirm_button { 70, 120 }, alert_button { 190, 120 }, prompt_button { 310, 120 };

class WindowFrameUnderX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_desktop) << "no X display: run this suite under xvfb-run";
        auto env = m_sandbox.environment(m_log.string());
        env.push_back("VELMORA_PROBE_MODE=frame");
        m_probe.emplace(VELMORA_PROBE, std::vector<std::string> {}, env, m_sandbox.root / "probe.err");
        ASSERT_TRUE(arrived("ready")) << read_file(m_log) << m_probe->stderr_text();
        auto mains = m_desktop.shown("Velmora", 0);
        ASSERT_EQ(mains.size(), 1u) << "the stage starts hidden: only main is shown";
        m_main = mains.front();
        m_desktop.manage(m_main);
    }

    // What the page reported, in order, without the common prefix.
    std::vector<std::string> reports() const
    {
        std::vector<std::string> found;
        for (auto const& request : served(m_log)) {
            if (request.starts_with("/__probe/frame/"))
                found.push_back(request.substr(15));
        }
        return found;
    }
    std::string listing() const
    {
        std::string text;
        for (auto const& report : reports())
            text += report + "\n";
        for (auto const& request : m_desktop.requests())
            text += "asked: " + request + "\n";
        return text + m_probe->stderr_text();
    }
    // Waits, answering the window manager's requests meanwhile.
    bool until(std::function<bool()> const& done, std::chrono::milliseconds limit = 15s)
    {
        return wait_until(
            [&] {
                m_desktop.serve();
                return done();
            },
            limit);
    }
    // Whether the page reported `what` as its report number `from` or later.
    bool arrived(std::string const& what, std::size_t from = 0)
    {
        return until(
            [&] {
                auto found = reports();
                return found.size() > from && std::find(found.begin() + long(from), found.end(), what) != found.end();
            },
            40s);
    }
    void click_in_main(Point spot)
    {
        auto at = m_desktop.geometry(m_main);
        m_desktop.click(at.x + spot.x, at.y + spot.y);
    }

    StandInDesktop m_desktop;
    Sandbox m_sandbox;
    fs::path m_log { m_sandbox.root / "probe.log" };
    std::optional<Child> m_probe;
    ::Window m_main { 0 };
};

TEST_F(WindowFrameUnderX, TheTitleBarsCallsMaximiseRestoreMoveAndMinimiseTheRealMainWindow)
{
    // The v3 design draws its own title bar, so the system's comes off.
    EXPECT_EQ(m_desktop.decorated(m_main), false);
    Geometry const start = m_desktop.geometry(m_main);
    EXPECT_EQ(start, (Geometry { (screen_width - 1200) / 2, (screen_height - 820) / 2, 1200, 820, true }));

    // "Maximizar": the window manager is asked, and the page reads the answer back, as the button's
    // label does.
    auto before = reports().size();
    click_in_main(maximize_button);
    ASSERT_TRUE(arrived("maximized/true", before)) << listing();
    EXPECT_EQ(m_desktop.requests(), std::vector<std::string> { "maximise" });
    EXPECT_TRUE(m_desktop.has_state(m_main, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    EXPECT_EQ(m_desktop.geometry(m_main), (Geometry { 0, 0, screen_width, screen_height, true }));

    // "Restaurar", the same button pressed again: back to the size and place it had.
    before = reports().size();
    click_in_main(maximize_button);
    ASSERT_TRUE(arrived("maximized/false", before)) << listing();
    EXPECT_EQ(m_desktop.requests(), (std::vector<std::string> { "maximise", "restore" }));
    EXPECT_FALSE(m_desktop.has_state(m_main, "_NET_WM_STATE_MAXIMIZED_HORZ"));
    EXPECT_TRUE(until([&] { return m_desktop.geometry(m_main) == start; })) << m_desktop.geometry(m_main);

    // A press on the bar and a drag of the pointer carry the window along.
    m_desktop.move_pointer(start.x + bar_spot.x, start.y + bar_spot.y);
    m_desktop.button(true);
    EXPECT_TRUE(arrived("dragging")) << listing();
    constexpr int steps = 10, step_x = 15, step_y = 10;
    for (int i = 1; i <= steps; ++i) {
        m_desktop.move_pointer(start.x + bar_spot.x + i * step_x, start.y + bar_spot.y + i * step_y);
        std::this_thread::sleep_for(30ms);
    }
    m_desktop.button(false);
    Geometry moved = start;
    moved.x += steps * step_x;
    moved.y += steps * step_y;
    EXPECT_TRUE(until([&] { return m_desktop.geometry(m_main) == moved; })) << m_desktop.geometry(m_main);
    EXPECT_TRUE(until([&] { return !m_desktop.pointer_held(); })) << "the move never ended";

    // "Minimizar": the window manager is asked to iconify main, and the page learns it is hidden.
    before = reports().size();
    click_in_main(minimize_button);
    EXPECT_TRUE(arrived("visibility/hidden", before)) << listing();
    EXPECT_EQ(m_desktop.requests(), (std::vector<std::string> { "maximise", "restore", "minimise" }));
    EXPECT_FALSE(m_desktop.geometry(m_main).mapped);
    EXPECT_TRUE(m_desktop.has_state(m_main, "_NET_WM_STATE_HIDDEN"));
    EXPECT_EQ(m_probe->wait(0ms), std::nullopt) << "the program ended";
}

// Each dialog is the toolkit's: a window of its own, transient for main and modal, with main's
// title; Return accepts and Escape refuses, and the page waits for the answer.
TEST_F(WindowFrameUnderX, APagesConfirmAlertAndPromptAreModalToolkitDialogsOverMainAnsweredBothWays)
{
    struct Case {
        char const* name;
        Point button;
        std::vector<std::string> keys;
        char const* answer;
    };
    Case const cases[] = {
        { "confirm accepted", confirm_button, { "Return" }, "confirm/true" },
        { "confirm refused", confirm_button, { "Escape" }, "confirm/false" },
        { "alert", alert_button, { "Return" }, "alert/\"closed\"" },
        { "prompt typed into", prompt_button, { "h", "o", "l", "a", "Return" }, "prompt/\"hola\"" },
        { "prompt left as offered", prompt_button, { "Return" }, "prompt/\"Ana\"" },
        { "prompt refused", prompt_button, { "Escape" }, "prompt/null" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        auto before = reports().size();
        click_in_main(test.button);
        std::vector<::Window> dialogs;
        ASSERT_TRUE(until([&] {
            dialogs = m_desktop.shown("Velmora", m_main);
            return dialogs.size() == 1;
        })) << listing();
        ::Window dialog = dialogs.front();
        m_desktop.focus(dialog);
        EXPECT_TRUE(m_desktop.is_dialog(dialog));
        EXPECT_TRUE(m_desktop.has_state(dialog, "_NET_WM_STATE_MODAL"));
        std::string kind(test.answer, std::string_view(test.answer).find('/') + 1);
        auto early = reports();
        EXPECT_TRUE(std::none_of(early.begin() + long(before), early.end(), [&](auto const& report) {
            return report.starts_with(kind);
        })) << "the page went on before the dialog was answered";

        m_desktop.press_keys(test.keys);
        EXPECT_TRUE(arrived(test.answer, before)) << listing();
        EXPECT_TRUE(until([&] { return m_desktop.shown("Velmora", m_main).empty(); })) << "the dialog stayed";
    }
    EXPECT_TRUE(m_desktop.geometry(m_main).mapped);
}

} // namespace
