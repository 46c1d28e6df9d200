#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <thread>

#include "desktop/clipboard_commands.h"

namespace velmora {
namespace {

// The test's main thread is the loop: posted steps run from GLib's default context.
void post_to_main_loop(std::function<void()> task)
{
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* posted = static_cast<std::function<void()>*>(data);
            (*posted)();
            delete posted;
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)));
}

// Runs the loop until `done` or the deadline; false when the deadline passed.
bool run_loop_until(std::atomic<bool> const& done, std::chrono::seconds deadline)
{
    auto const end = std::chrono::steady_clock::now() + deadline;
    while (!done) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void settle(std::chrono::milliseconds time)
{
    auto const end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(PasteIntoAWindow, TheTextArrivesInTheFocusedEntryAndTheUsersClipboardComesBack)
{
    auto keyboard = create_keyboard();
    ASSERT_TRUE(keyboard.ok()) << keyboard.error().text;
    auto clipboard = create_clipboard();
    ASSERT_TRUE(clipboard.ok()) << clipboard.error().text;
    std::shared_ptr<Clipboard> const shared_clipboard = std::move(clipboard.value());

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(window), entry);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 80);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(entry);
    settle(std::chrono::milliseconds(300));
    // Without a window manager the keyboard follows the pointer.
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    gdk_device_warp(pointer, gdk_screen_get_default(), 200, 40);
    settle(std::chrono::milliseconds(200));

    ASSERT_TRUE(std::holds_alternative<ClipboardDone>(shared_clipboard->write_text("lo que había")));

    ClipboardAutomation::Services services;
    services.keyboard = std::move(keyboard.value());
    services.clipboard = shared_clipboard;
    services.post_to_loop = post_to_main_loop;
    services.emit = [](std::string const&, Json const&) {};
    services.sleep = system_sleeper();
    auto automation = ClipboardAutomation::create(std::move(services));

    std::atomic<bool> done { false };
    std::thread worker([&] {
        automation->paste_text_worker("dictado: ñandú");
        done = true;
    });
    bool const finished = run_loop_until(done, std::chrono::seconds(10));
    worker.join();
    ASSERT_TRUE(finished);
    settle(std::chrono::milliseconds(100));

    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "dictado: ñandú");
    auto restored = shared_clipboard->read_text();
    ASSERT_TRUE(std::holds_alternative<std::string>(restored));
    EXPECT_EQ(std::get<std::string>(restored), "lo que había");
    gtk_widget_destroy(window);
}

} // namespace
} // namespace velmora
