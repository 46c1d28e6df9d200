/*
 * Runs ClipboardAutomation against a real X display, with the real keyboard and clipboard and a
 * GTK entry as the other window. The test's thread turns the GTK loop while the worker body runs
 * on a second thread and hands its loop steps back through post_to_main_loop. Each test puts a
 * text on the clipboard, runs one worker, then checks its effect and that the first text is back.
 */
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "desktop/clipboard_commands.h"

namespace velmora {
namespace {

// The test's main thread is the loop: posted steps run from GLib's default context.
void post_to_main_loop(std::function<void()> task)
{
    // g_idle_add may be called from any thread. It carries only a pointer, so the task travels in
    // a heap copy that the callback deletes after running it.
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* posted = static_cast<std::function<void()>*>(data);
            (*posted)();
            delete posted;
            // Removes the source, so the task runs once and the deleted copy is not used again.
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
        // The short sleep keeps the loop from using a full core while the worker is busy.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Turns the loop for the whole time given, for effects of the X server that offer no flag to wait
// on.
void settle(std::chrono::milliseconds time)
{
    auto const end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A window with one entry under the pointer, which has the keyboard without a window manager.
struct EntryWindow {
    EntryWindow()
    {
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        entry = gtk_entry_new();
        gtk_container_add(GTK_CONTAINER(window), entry);
        gtk_window_move(GTK_WINDOW(window), 0, 0);
        gtk_window_set_default_size(GTK_WINDOW(window), 400, 80);
        gtk_widget_show_all(window);
        gtk_widget_grab_focus(entry);
        // Gives the window time to appear before the pointer is moved onto it.
        settle(std::chrono::milliseconds(300));
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
        // The middle of a 400 by 80 window placed at 0,0.
        gdk_device_warp(pointer, gdk_screen_get_default(), 200, 40);
        settle(std::chrono::milliseconds(200));
    }
    ~EntryWindow() { gtk_widget_destroy(window); }

    GtkWidget* window;
    GtkWidget* entry;
};

struct Emitted {
    std::string name;
    Json payload;
};

struct RealAutomation {
    RealAutomation()
    {
        auto keyboard = create_keyboard();
        auto made = create_clipboard();
        // Leaves automation null when the display lacks what is needed; the tests check that
        // first, since run() dereferences it.
        if (!keyboard.ok() || !made.ok())
            return;
        clipboard = std::move(made.value());
        ClipboardAutomation::Services services;
        services.keyboard = std::move(keyboard.value());
        // Shared with the automation, so the test reads and writes the same clipboard object.
        services.clipboard = clipboard;
        services.post_to_loop = post_to_main_loop;
        services.emit = [this](std::string const& name, Json const& payload) {
            // The lock covers a call from the worker thread.
            std::lock_guard lock(mutex);
            emitted.push_back({ name, payload });
        };
        services.sleep = system_sleeper();
        automation = ClipboardAutomation::create(std::move(services));
    }

    // Runs the worker on a thread of its own while this thread runs the loop.
    bool run(std::function<void(ClipboardAutomation&)> const& worker_body)
    {
        std::atomic<bool> done { false };
        std::thread worker([&] {
            worker_body(*automation);
            done = true;
        });
        // The loop has to turn before the join: a worker waiting for a posted step would otherwise
        // never finish.
        bool const finished = run_loop_until(done, std::chrono::seconds(10));
        worker.join();
        // Lets events still queued, such as late key presses, reach the entry before the test
        // looks at it.
        settle(std::chrono::milliseconds(100));
        return finished;
    }

    std::optional<std::string> clipboard_text()
    {
        auto text = clipboard->read_text();
        // Any other outcome of read_text, such as a failure, becomes nullopt and so differs from
        // an empty text.
        if (auto* value = std::get_if<std::string>(&text))
            return *value;
        return std::nullopt;
    }

    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<ClipboardAutomation> automation;
    std::mutex mutex;
    std::vector<Emitted> emitted;
};

TEST(PasteIntoAWindow, TheTextArrivesInTheFocusedEntryAndTheUsersClipboardComesBack)
{
    RealAutomation real;
    ASSERT_TRUE(real.automation) << "needs XTest and a display";
    EntryWindow target;
    // Stands for what the user had copied; it differs from the dictated text, so the last check
    // can tell the two apart.
    ASSERT_TRUE(std::holds_alternative<ClipboardDone>(real.clipboard->write_text("lo que había")));

    ASSERT_TRUE(real.run([](ClipboardAutomation& automation) { automation.paste_text_worker("dictado: ñandú"); }));

    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(target.entry)), "dictado: ñandú");
    EXPECT_EQ(real.clipboard_text(), "lo que había");
}

TEST(ReadAloudFromAWindow, TheSelectionIsCopiedAndSentAndTheUsersClipboardComesBack)
{
    RealAutomation real;
    ASSERT_TRUE(real.automation) << "needs XTest and a display";
    EntryWindow source;
    gtk_entry_set_text(GTK_ENTRY(source.entry), "  hola  ");
    // An end of -1 selects up to the last character, spaces included.
    gtk_editable_select_region(GTK_EDITABLE(source.entry), 0, -1);
    settle(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::holds_alternative<ClipboardDone>(real.clipboard->write_text("adiós")));

    ASSERT_TRUE(real.run([](ClipboardAutomation& automation) { automation.read_aloud_worker(); }));

    // The worker was joined in run(), so emitted is read here without the lock.
    ASSERT_EQ(real.emitted.size(), 1u);
    EXPECT_EQ(real.emitted[0].name, "desktop:read-aloud");
    // The entry held "  hola  ", so the payload shows that the outer spaces are trimmed.
    EXPECT_EQ(real.emitted[0].payload, Json("hola"));
    EXPECT_EQ(real.clipboard_text(), "adiós");
}

} // namespace
} // namespace velmora
