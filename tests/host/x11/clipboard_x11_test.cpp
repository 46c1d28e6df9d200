#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "desktop/clipboard_commands.h"

namespace velmora {
namespace {

TEST(GtkClipboard, WriteThenReadRoundTripsNonAsciiText)
{
    auto clipboard = create_clipboard();
    ASSERT_TRUE(clipboard.ok()) << clipboard.error().text;
    Sleeper const sleep = system_sleeper();

    // Whatever an earlier case left there goes: the clipboard then has no owner at all.
    gtk_clipboard_clear(gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD));
    auto empty = desktop_read_clipboard(*clipboard.value(), sleep);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().text,
        "The clipboard contents were not available in the requested format or the clipboard is empty.");

    for (std::string const text : { "Año nuevo: ñandú, café — 日本語 🙂", "dos\nlíneas\t y  espacios " }) {
        auto written = desktop_write_clipboard(*clipboard.value(), text, sleep);
        ASSERT_TRUE(written.ok()) << written.error().text;
        auto read = desktop_read_clipboard(*clipboard.value(), sleep);
        ASSERT_TRUE(read.ok()) << read.error().text;
        EXPECT_EQ(read.value(), Json(text));
    }
}

TEST(GtkClipboard, AnotherClientOfTheDisplaySeesTheWrittenText)
{
    auto clipboard = create_clipboard();
    ASSERT_TRUE(clipboard.ok()) << clipboard.error().text;
    ASSERT_TRUE(desktop_write_clipboard(*clipboard.value(), "compartido €", system_sleeper()).ok());

    // A second display connection of this process asks through the X server as any program would.
    GdkDisplay* other = gdk_display_open(gdk_display_get_name(gdk_display_get_default()));
    ASSERT_NE(other, nullptr);
    gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get_for_display(other, GDK_SELECTION_CLIPBOARD));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "compartido €");
    g_free(text);
    gdk_display_close(other);
}

} // namespace
} // namespace velmora
