#if !defined(__linux__)
#    error "This file is the Linux implementation of platform/clipboard.h"
#endif

// The CLIPBOARD selection as UTF-8 text through GTK. Needs: libgtk-3-dev (gtk+-3.0); assumes GTK
// is initialised on the calling thread, which is the loop thread in the program.

#include <gtk/gtk.h>

#include "platform/clipboard.h"
#include "platform/linux/glib_ptr.h"

namespace velmora {

namespace {

void give_text(GtkClipboard*, GtkSelectionData* selection, guint, gpointer data)
{
    auto const* text = static_cast<std::string const*>(data);
    gtk_selection_data_set_text(selection, text->data(), gint(text->size()));
}

void drop_text(GtkClipboard*, gpointer data) { delete static_cast<std::string*>(data); }

class GtkTextClipboard final : public Clipboard {
public:
    ClipboardResult<std::string> read_text() override
    {
        GtkClipboard* clipboard = system_clipboard();
        if (!clipboard)
            return ClipboardError { ClipboardError::Kind::not_supported, {} };
        // Runs a nested main loop until the owner answers, so the windows keep drawing meanwhile.
        GCharPtr text(gtk_clipboard_wait_for_text(clipboard));
        if (!text)
            return ClipboardError { ClipboardError::Kind::content_not_available, {} };
        if (!g_utf8_validate(text.get(), -1, nullptr))
            return ClipboardError { ClipboardError::Kind::conversion_failure, {} };
        return std::string(text.get());
    }

    ClipboardResult<ClipboardDone> write_text(std::string const& text) override
    {
        GtkClipboard* clipboard = system_clipboard();
        if (!clipboard)
            return ClipboardError { ClipboardError::Kind::not_supported, {} };
        HandlePtr<GtkTargetList, gtk_target_list_unref> targets(gtk_target_list_new(nullptr, 0));
        gtk_target_list_add_text_targets(targets.get(), 0);
        gint count = 0;
        GtkTargetEntry* table = gtk_target_table_new_from_list(targets.get(), &count);
        auto* owned = new std::string(text);
        // Owning the selection is what can fail here; GTK then forgets the callbacks, so the copy
        // is ours to free.
        gboolean const placed
            = gtk_clipboard_set_with_data(clipboard, table, guint(count), give_text, drop_text, owned);
        gtk_target_table_free(table, count);
        if (!placed) {
            delete owned;
            return ClipboardError { ClipboardError::Kind::unknown,
                "Could not place the specified text to the clipboard" };
        }
        // Handed to a clipboard manager when the program ends, as a text copied elsewhere would be.
        gtk_clipboard_set_can_store(clipboard, nullptr, 0);
        return ClipboardDone {};
    }

private:
    static GtkClipboard* system_clipboard()
    {
        GdkDisplay* display = gdk_display_get_default();
        return display ? gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD) : nullptr;
    }
};

} // namespace

Result<std::unique_ptr<Clipboard>> create_clipboard()
{
    // Never fails: without a display each call answers "not supported", which is what the commands
    // then report.
    return std::unique_ptr<Clipboard>(new GtkTextClipboard());
}

} // namespace velmora
