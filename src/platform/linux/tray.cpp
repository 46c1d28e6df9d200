// Tray icon on X11 with GtkStatusIcon (the XEmbed system tray that X11 tray hosts speak). Needs
// libgtk-3. GtkStatusIcon is deprecated in GTK 3 but is the one tray GTK 3 offers on X11; the
// deprecation warnings are silenced for this file only.
#if !defined(__linux__)
#    error "This file is for Linux only."
#endif

#include "platform/tray.h"

#include "platform/linux/glib_ptr.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations" // GtkStatusIcon: see the banner
#include <gtk/gtk.h>

namespace velmora {

namespace {

GObjectPtr<GdkPixbuf> pixbuf_from(TrayImage const& image)
{
    if (image.width == 0 || image.height == 0 || image.rgba.size() != std::size_t { image.width } * image.height * 4)
        return nullptr;
    GBytesPtr bytes(g_bytes_new(image.rgba.data(), image.rgba.size()));
    return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
        static_cast<int>(image.width), static_cast<int>(image.height), static_cast<int>(image.width * 4)));
}

class GtkTray final : public TrayCore {
public:
    GtkTray(TrayDescription const& description, IconHandler on_icon, MenuHandler on_menu)
        : TrayCore(description, std::move(on_icon), std::move(on_menu))
    {
        m_menu.reset(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
        for (auto const& entry : entries()) {
            GtkWidget* item = entry.is_separator() ? gtk_separator_menu_item_new()
                                                   : gtk_menu_item_new_with_label(entry.text.c_str());
            gtk_widget_set_sensitive(item, entry.enabled);
            if (!entry.is_separator()) {
                g_object_set_data_full(G_OBJECT(item), "velmora-id", g_strdup(entry.id.c_str()), g_free);
                g_signal_connect(item, "activate", G_CALLBACK(on_item_activate), this);
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(m_menu.get()), item);
            gtk_widget_show(item);
        }

        m_icon.reset(gtk_status_icon_new());
        gtk_status_icon_set_name(m_icon.get(), id().c_str());
        gtk_status_icon_set_title(m_icon.get(), description.tooltip.c_str());
        gtk_status_icon_set_tooltip_text(m_icon.get(), description.tooltip.c_str());
        if (description.image)
            set_image(*description.image).ok();
        g_signal_connect(m_icon.get(), "button-press-event", G_CALLBACK(on_button_press), this);
        g_signal_connect(m_icon.get(), "button-release-event", G_CALLBACK(on_button_release), this);
        g_signal_connect(m_icon.get(), "popup-menu", G_CALLBACK(on_popup_menu), this);
        gtk_status_icon_set_visible(m_icon.get(), TRUE);
    }

    ~GtkTray() override
    {
        g_signal_handlers_disconnect_by_data(m_icon.get(), this);
        gtk_status_icon_set_visible(m_icon.get(), FALSE);
        gtk_widget_destroy(m_menu.get());
    }

    bool is_shown() const override { return gtk_status_icon_is_embedded(m_icon.get()); }

    Result<void> set_image(TrayImage const& image) override
    {
        auto pixbuf = pixbuf_from(image);
        if (!pixbuf)
            return make_error("dimensiones RGBA inválidas");
        gtk_status_icon_set_from_pixbuf(m_icon.get(), pixbuf.get());
        return {};
    }

private:
    static TrayMouseButton button_of(guint button)
    {
        switch (button) {
        case 1:
            return TrayMouseButton::left;
        case 3:
            return TrayMouseButton::right;
        default:
            return TrayMouseButton::middle;
        }
    }

    static gboolean on_button_press(GtkStatusIcon*, GdkEventButton* event, gpointer data)
    {
        auto* self = static_cast<GtkTray*>(data);
        TrayIconEvent icon_event;
        icon_event.kind
            = event->type == GDK_2BUTTON_PRESS ? TrayIconEvent::Kind::double_click : TrayIconEvent::Kind::click;
        icon_event.button = button_of(event->button);
        icon_event.state = TrayButtonState::down;
        self->report_icon_event(icon_event);
        return TRUE;
    }

    static gboolean on_button_release(GtkStatusIcon*, GdkEventButton* event, gpointer data)
    {
        auto* self = static_cast<GtkTray*>(data);
        TrayIconEvent icon_event;
        icon_event.button = button_of(event->button);
        icon_event.state = TrayButtonState::up;
        if (self->report_icon_event(icon_event))
            self->popup(event->button, event->time);
        return TRUE;
    }

    // Keyboard menu requests of the tray host.
    static void on_popup_menu(GtkStatusIcon*, guint button, guint time, gpointer data)
    {
        static_cast<GtkTray*>(data)->popup(button, time);
    }

    static void on_item_activate(GtkMenuItem* item, gpointer data)
    {
        auto const* id = static_cast<char const*>(g_object_get_data(G_OBJECT(item), "velmora-id"));
        if (id)
            static_cast<GtkTray*>(data)->activate_menu_item(id);
    }

    void popup(guint button, guint time)
    {
        gtk_menu_popup(
            GTK_MENU(m_menu.get()), nullptr, nullptr, gtk_status_icon_position_menu, m_icon.get(), button, time);
    }

    GObjectPtr<GtkWidget> m_menu;
    GObjectPtr<GtkStatusIcon> m_icon;
};

} // namespace

Result<std::unique_ptr<Tray>> Tray::create(TrayDescription description, IconHandler on_icon, MenuHandler on_menu)
{
    if (!gdk_display_get_default())
        return make_error("no hay pantalla para el icono de la bandeja");
    return std::unique_ptr<Tray>(std::make_unique<GtkTray>(description, std::move(on_icon), std::move(on_menu)));
}

} // namespace velmora

#pragma GCC diagnostic pop
