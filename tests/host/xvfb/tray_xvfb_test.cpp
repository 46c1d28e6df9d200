// The tray icon on a real X display, with and without a tray host. The host here is a minimal one
// of the test's own: it owns the system-tray selection and embeds whatever asks to dock.

// GoogleTest before Xlib: Xlib defines macros (None, Bool) that GoogleTest uses as names.
#include <gtest/gtest.h>

#include "platform/tray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <thread>
#include <vector>

namespace {

using namespace velmora;
using namespace std::chrono_literals;

// Runs the GTK loop until `done` says so or the time is up.
template<typename Predicate>
bool pump_until(Predicate done, std::chrono::milliseconds limit = 3000ms)
{
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        if (done())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

class TestTrayHost {
public:
    TestTrayHost()
    {
        m_display = XOpenDisplay(nullptr);
        int screen = DefaultScreen(m_display);
        ::Window root = RootWindow(m_display, screen);
        m_window = XCreateSimpleWindow(m_display, root, 0, 0, 200, 40, 0, 0, 0);
        XMapWindow(m_display, m_window);
        std::string selection_name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
        Atom selection = XInternAtom(m_display, selection_name.c_str(), False);
        m_opcode = XInternAtom(m_display, "_NET_SYSTEM_TRAY_OPCODE", False);
        m_xembed = XInternAtom(m_display, "_XEMBED", False);
        XSetSelectionOwner(m_display, selection, m_window, CurrentTime);

        XEvent manager {};
        manager.xclient.type = ClientMessage;
        manager.xclient.window = root;
        manager.xclient.message_type = XInternAtom(m_display, "MANAGER", False);
        manager.xclient.format = 32;
        manager.xclient.data.l[0] = CurrentTime;
        manager.xclient.data.l[1] = static_cast<long>(selection);
        manager.xclient.data.l[2] = static_cast<long>(m_window);
        XSendEvent(m_display, root, False, StructureNotifyMask, &manager);
        XSync(m_display, False);
        m_thread = std::thread([this] { serve(); });
    }

    ~TestTrayHost()
    {
        m_stop = true;
        m_thread.join();
        XCloseDisplay(m_display);
    }

    std::atomic<unsigned long> docked { 0 };

private:
    void serve()
    {
        pollfd fd { ConnectionNumber(m_display), POLLIN, 0 };
        while (!m_stop) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == ClientMessage && event.xclient.message_type == m_opcode
                    && event.xclient.data.l[1] == 0 /* request dock */)
                    dock(static_cast<::Window>(event.xclient.data.l[2]));
            }
            poll(&fd, 1, 20);
        }
    }

    void dock(::Window icon)
    {
        XReparentWindow(m_display, icon, m_window, 0, 0);
        XResizeWindow(m_display, icon, 32, 32);
        XMapWindow(m_display, icon);
        XEvent notify {};
        notify.xclient.type = ClientMessage;
        notify.xclient.window = icon;
        notify.xclient.message_type = m_xembed;
        notify.xclient.format = 32;
        notify.xclient.data.l[0] = CurrentTime;
        notify.xclient.data.l[1] = 0; // embedded notify
        notify.xclient.data.l[3] = static_cast<long>(m_window);
        XSendEvent(m_display, icon, False, NoEventMask, &notify);
        XSync(m_display, False);
        docked = icon;
    }

    Display* m_display { nullptr };
    ::Window m_window { 0 };
    Atom m_opcode { 0 };
    Atom m_xembed { 0 };
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

TrayDescription description()
{
    TrayDescription tray;
    tray.id = "main-tray";
    tray.tooltip = "Asistente";
    tray.menu = { { "show", "Mostrar" }, { "talk", "Hablar" }, { "conversation", "Plática fluida" },
        TrayMenuEntry::separator(), { "quit", "Salir" } };
    tray.image = TrayImage { 2, 2, std::vector<std::uint8_t>(16, 200) };
    return tray;
}

struct Recorded {
    std::vector<TrayIconEvent> icon;
    std::vector<std::string> menu;
};

std::unique_ptr<Tray> make_tray(Recorded& recorded)
{
    auto tray = Tray::create(
        description(), [&](TrayIconEvent const& event) { recorded.icon.push_back(event); },
        [&](std::string const& id) { recorded.menu.push_back(id); });
    EXPECT_TRUE(tray.ok());
    return tray.ok() ? std::move(tray).value() : nullptr;
}

TEST(TrayOnX11, WithoutATrayHostTheIconIsNotShownAndTheMenuStillDispatches)
{
    Recorded recorded;
    auto tray = make_tray(recorded);
    ASSERT_TRUE(tray);
    pump_until([] { return false; }, 300ms);
    EXPECT_FALSE(tray->is_shown());
    EXPECT_EQ(tray->id(), "main-tray");

    EXPECT_TRUE(tray->activate_menu_item("talk"));
    EXPECT_TRUE(tray->activate_menu_item("quit"));
    EXPECT_FALSE(tray->activate_menu_item(""));
    EXPECT_FALSE(tray->activate_menu_item("Salir"));
    EXPECT_EQ(recorded.menu, (std::vector<std::string> { "talk", "quit" }));

    auto entries = tray->menu_entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_TRUE(entries[3].is_separator());
    EXPECT_EQ(entries[2].text, "Plática fluida");

    EXPECT_FALSE(tray->set_image(TrayImage { 4, 4, std::vector<std::uint8_t>(63) }).ok());
    EXPECT_TRUE(tray->set_image(TrayImage { 4, 4, std::vector<std::uint8_t>(64) }).ok());
}

TEST(TrayOnX11, ATrayHostEmbedsTheIconAndClicksReachTheHandler)
{
    TestTrayHost host;
    Recorded recorded;
    auto tray = make_tray(recorded);
    ASSERT_TRUE(tray);
    ASSERT_TRUE(pump_until([&] { return tray->is_shown(); })) << "the icon never docked";

    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    ::Window icon = host.docked;
    ASSERT_NE(icon, 0u);
    pump_until([] { return false; }, 300ms); // let the icon settle on its size
    XWindowAttributes attributes {};
    XGetWindowAttributes(display, icon, &attributes);
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(
        display, icon, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2, &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    ASSERT_TRUE(pump_until([&] { return recorded.icon.size() >= 2; }));
    EXPECT_EQ(recorded.icon[0].button, TrayMouseButton::left);
    EXPECT_EQ(recorded.icon[0].state, TrayButtonState::down);
    EXPECT_EQ(recorded.icon[1].button, TrayMouseButton::left);
    EXPECT_EQ(recorded.icon[1].state, TrayButtonState::up);
    EXPECT_TRUE(recorded.menu.empty());
}

} // namespace

int main(int argc, char** argv)
{
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
