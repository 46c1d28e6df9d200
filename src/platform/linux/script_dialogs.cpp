#if !defined(__linux__)
#    error "Linux only"
#endif

// Script dialogs. Needs: libgtk-3-dev, libwebkit2gtk-4.1-dev. The engine's own dialog is a box
// drawn inside the page that names the page's internal address; ours is a GtkMessageDialog in the
// program's language, transient for the window, which the window manager and the accessibility
// tools treat as the dialog it is. A page's beforeunload question keeps the engine's form: no page
// of ours asks one, and a window of ours never leaves its page. Every function here runs on the
// loop thread.

#include "platform/linux/script_dialogs.h"

#include "platform/linux/glib_ptr.h"

#include <gtk/gtk.h>

namespace velmora {

namespace {

using ScriptDialogPtr = HandlePtr<WebKitScriptDialog, webkit_script_dialog_unref>;

// The page's question and the dialog that asks it; lives as long as the dialog. A dialog that goes
// away unanswered (its window destroyed with it) answers no, so the page never waits for ever.
struct PendingAnswer {
    PendingAnswer(WebKitScriptDialog* question, GtkEntry* text_entry)
        : request(webkit_script_dialog_ref(question))
        , entry(text_entry)
    { }
    PendingAnswer(PendingAnswer const&) = delete;
    PendingAnswer& operator=(PendingAnswer const&) = delete;

    ScriptDialogPtr request;
    GtkEntry* entry; // prompts only; the dialog owns it
    bool answered { false };
};

void answer(PendingAnswer& pending, bool accepted)
{
    if (pending.answered)
        return;
    pending.answered = true;
    auto* request = pending.request.get();
    switch (webkit_script_dialog_get_dialog_type(request)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(request, accepted);
        break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        // A prompt whose text is never set answers null, as a cancelled prompt must.
        if (accepted && pending.entry)
            webkit_script_dialog_prompt_set_text(request, gtk_entry_get_text(pending.entry));
        break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
        break;
    }
    webkit_script_dialog_close(request);
}

void on_response(GtkDialog* dialog, int response, gpointer data)
{
    answer(*static_cast<PendingAnswer*>(data), response == GTK_RESPONSE_OK);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

GtkWindow* window_of(WebKitWebView* view)
{
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    return gtk_widget_is_toplevel(toplevel) && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* request, gpointer)
{
    auto type = webkit_script_dialog_get_dialog_type(request);
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        return FALSE;

    GtkWindow* parent = window_of(view);
    GtkWidget* dialog
        = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
            type == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
            webkit_script_dialog_get_message(request));
    if (char const* title = parent ? gtk_window_get_title(parent) : nullptr)
        gtk_window_set_title(GTK_WINDOW(dialog), title);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT)
        gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancelar", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Aceptar", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

    GtkEntry* entry = nullptr;
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        entry = GTK_ENTRY(gtk_entry_new());
        gtk_entry_set_text(entry, webkit_script_dialog_prompt_get_default_text(request));
        gtk_entry_set_activates_default(entry, TRUE);
        gtk_container_add(
            GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), GTK_WIDGET(entry));
        gtk_widget_show(GTK_WIDGET(entry));
        gtk_widget_grab_focus(GTK_WIDGET(entry));
    }

    auto* pending = new PendingAnswer(request, entry);
    g_object_set_data_full(G_OBJECT(dialog), "velmora-script-dialog", pending, [](gpointer data) {
        auto* unanswered = static_cast<PendingAnswer*>(data);
        answer(*unanswered, false);
        delete unanswered;
    });
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_window_present(GTK_WINDOW(dialog));
    return TRUE;
}

} // namespace

void install_script_dialogs(WebKitWebView* view)
{
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

} // namespace velmora
