#if !defined(__linux__)
#    error "Linux only"
#endif

// Windows and their web views. Needs: libgtk-3-dev, libwebkit2gtk-4.1-dev (GTK3 on X11, WebKitGTK
// 4.1). What a view may load and be granted is web_view_policy.cpp's; the app scheme, the shared
// context and which web process a view's page runs in are web_context.cpp's. Every function here
// runs on the loop thread.

#include "platform/linux/gtk_window.h"

#include "platform/asset_server.h"
#include "platform/linux/content_shape.h"
#include "platform/linux/gl_renderer.h"
#include "platform/linux/page_transport.h"
#include "platform/linux/script_dialogs.h"
#include "platform/linux/web_view_policy.h"
#include "platform/linux/webkit_bridge_script.h"
#include "platform/linux/webkit_ptr.h"
#include "platform/log.h"

#include <algorithm>
#include <cstring>
#include <gdk/gdkx.h>

namespace velmora {

namespace {

// The bridge's way in for events, run in its isolated world (webkit_bridge_world.js), where no page
// script can call it or see what it carries.
constexpr char const* deliver_event_script = "const deliver = window.__VELMORA_DELIVER__;"
                                             "if (typeof deliver === 'function') deliver(name, payload);";

class GtkWindowBackend final : public WindowBackend {
public:
    GtkWindowBackend(std::weak_ptr<AppCore> core, GtkWidget* window)
        : m_core(std::move(core))
        , m_window(window)
    {
        g_object_add_weak_pointer(G_OBJECT(m_window), reinterpret_cast<gpointer*>(&m_window));
    }

    ~GtkWindowBackend() override
    {
        if (m_window)
            g_object_remove_weak_pointer(G_OBJECT(m_window), reinterpret_cast<gpointer*>(&m_window));
    }

    std::string title() const override
    {
        char const* title = m_window ? gtk_window_get_title(gtk_window()) : nullptr;
        return title ? title : "";
    }
    void show() override
    {
        if (auto* shape = ContentShape::of(m_window))
            shape->set_shown(true);
        else if (m_window)
            gtk_widget_show(m_window);
    }
    void hide() override
    {
        if (auto* shape = ContentShape::of(m_window))
            shape->set_shown(false);
        else if (m_window)
            gtk_widget_hide(m_window);
    }
    void focus() override
    {
        if (m_window)
            gtk_window_present(gtk_window());
    }
    void unminimize() override
    {
        if (m_window)
            gtk_window_deiconify(gtk_window());
    }
    void minimize() override
    {
        if (m_window)
            gtk_window_iconify(gtk_window());
    }
    void toggle_maximize() override
    {
        if (!m_window)
            return;
        if (gtk_window_is_maximized(gtk_window()))
            gtk_window_unmaximize(gtk_window());
        else
            gtk_window_maximize(gtk_window());
    }
    void request_close() override
    {
        if (m_window)
            gtk_window_close(gtk_window());
    }

    bool is_visible() const override { return m_window && gtk_widget_get_visible(m_window); }
    bool is_focused() const override { return m_window && gtk_window_has_toplevel_focus(gtk_window()); }
    bool is_minimized() const override { return has_state(GDK_WINDOW_STATE_ICONIFIED); }
    bool is_maximized() const override { return m_window && gtk_window_is_maximized(gtk_window()); }
    bool is_fullscreen() const override { return has_state(GDK_WINDOW_STATE_FULLSCREEN); }
    bool is_always_on_top() const override { return m_always_on_top; }
    bool is_decorated() const override { return m_window && gtk_window_get_decorated(gtk_window()); }

    Result<void> set_fullscreen(bool fullscreen) override
    {
        if (!m_window)
            return make_error("la ventana ya no existe");
        if (fullscreen)
            gtk_window_fullscreen(gtk_window());
        else
            gtk_window_unfullscreen(gtk_window());
        return {};
    }
    void set_always_on_top(bool on_top) override
    {
        m_always_on_top = on_top;
        if (m_window)
            gtk_window_set_keep_above(gtk_window(), on_top);
    }
    void set_decorations(bool decorations) override
    {
        if (m_window)
            gtk_window_set_decorated(gtk_window(), decorations);
    }
    Result<void> set_ignore_cursor_events(bool ignore) override
    {
        if (!m_window)
            return make_error("la ventana ya no existe");
        if (auto* shape = ContentShape::of(m_window)) {
            shape->set_takes_input(!ignore);
            return {};
        }
        if (ignore) {
            CairoRegionPtr empty(cairo_region_create());
            gtk_widget_input_shape_combine_region(m_window, empty.get());
        } else {
            gtk_widget_input_shape_combine_region(m_window, nullptr);
        }
        return {};
    }
    Result<void> start_dragging() override
    {
        if (!m_window)
            return make_error("la ventana ya no existe");
        auto cursor = logical_cursor();
        gtk_window_begin_move_drag(gtk_window(), 1, cursor.x, cursor.y, GDK_CURRENT_TIME);
        return {};
    }
    void set_position(PhysicalPosition position) override
    {
        if (!m_window)
            return;
        double scale = scale_factor();
        gtk_window_move(gtk_window(), static_cast<int>(position.x / scale), static_cast<int>(position.y / scale));
    }
    void set_size(PhysicalSize size) override
    {
        if (!m_window)
            return;
        double scale = scale_factor();
        gtk_window_resize(gtk_window(), std::max(1, static_cast<int>(size.width / scale)),
            std::max(1, static_cast<int>(size.height / scale)));
    }

    double scale_factor() const override { return m_window ? gtk_widget_get_scale_factor(m_window) : 1.0; }
    PhysicalPosition inner_position() const override
    {
        int x = 0, y = 0;
        if (auto* gdk = gdk_window())
            gdk_window_get_origin(gdk, &x, &y);
        else if (m_window)
            gtk_window_get_position(gtk_window(), &x, &y);
        return physical(x, y);
    }
    PhysicalPosition outer_position() const override
    {
        if (auto* gdk = gdk_window()) {
            GdkRectangle frame {};
            gdk_window_get_frame_extents(gdk, &frame);
            return physical(frame.x, frame.y);
        }
        int x = 0, y = 0;
        if (m_window)
            gtk_window_get_position(gtk_window(), &x, &y);
        return physical(x, y);
    }
    PhysicalSize inner_size() const override
    {
        int width = 0, height = 0;
        if (m_window)
            gtk_window_get_size(gtk_window(), &width, &height);
        return physical_size(width, height);
    }
    PhysicalSize outer_size() const override
    {
        if (auto* gdk = gdk_window()) {
            GdkRectangle frame {};
            gdk_window_get_frame_extents(gdk, &frame);
            return physical_size(frame.width, frame.height);
        }
        return inner_size();
    }
    std::optional<ThemeKind> theme() const override
    {
        if (m_theme)
            return m_theme;
        GtkSettings* settings = gtk_settings_get_default();
        if (!settings)
            return std::nullopt;
        gboolean prefer_dark = FALSE;
        gchar* name = nullptr;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
        GCharPtr theme_name(name);
        bool dark = prefer_dark || (theme_name && g_str_has_suffix(theme_name.get(), "-dark"));
        return dark ? ThemeKind::dark : ThemeKind::light;
    }

    std::optional<MonitorInfo> current_monitor() const override
    {
        auto* gdk = gdk_window();
        if (!gdk)
            return primary_monitor();
        return monitor_info(gdk_display_get_monitor_at_window(gdk_display_get_default(), gdk));
    }
    std::optional<MonitorInfo> primary_monitor() const override
    {
        auto* display = gdk_display_get_default();
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        if (!monitor && gdk_display_get_n_monitors(display) > 0)
            monitor = gdk_display_get_monitor(display, 0);
        return monitor_info(monitor);
    }
    std::vector<MonitorInfo> available_monitors() const override
    {
        std::vector<MonitorInfo> monitors;
        auto* display = gdk_display_get_default();
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            if (auto info = monitor_info(gdk_display_get_monitor(display, i)))
                monitors.push_back(*info);
        }
        return monitors;
    }
    std::optional<MonitorInfo> monitor_from_point(double x, double y) const override
    {
        for (auto const& monitor : available_monitors()) {
            if (x >= monitor.position.x && y >= monitor.position.y && x < monitor.position.x + monitor.size.width
                && y < monitor.position.y + monitor.size.height)
                return monitor;
        }
        return std::nullopt;
    }
    PhysicalPosition cursor_position() const override
    {
        auto cursor = logical_cursor();
        return physical(cursor.x, cursor.y);
    }

    Result<void> set_theme(ThemeKind theme) override
    {
        auto* gdk = gdk_window();
        if (!gdk || !GDK_IS_X11_WINDOW(gdk))
            return make_error("la ventana ya no existe");
        // Per window, through the X11 theme-variant hint the window manager draws the title bar by.
        static char dark[] = "dark", light[] = "light"; // the call takes a mutable text it only reads
        gdk_x11_window_set_theme_variant(gdk, theme == ThemeKind::dark ? dark : light);
        m_theme = theme;
        return {};
    }

    Result<void> set_icon(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> const& rgba) override
    {
        if (!m_window)
            return make_error("la ventana ya no existe");
        if (width == 0 || height == 0 || rgba.size() != std::size_t { width } * height * 4)
            return make_error("dimensiones RGBA inválidas");
        GBytesPtr bytes(g_bytes_new(rgba.data(), rgba.size()));
        GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8,
            static_cast<int>(width), static_cast<int>(height), static_cast<int>(width * 4)));
        gtk_window_set_icon(gtk_window(), pixbuf.get());
        return {};
    }

    Result<void> deliver_event(std::string const& event, std::string const& payload_json) override
    {
        // Host events go to our own pages only, and never as script text: name and payload are
        // arguments of one fixed function body.
        WebKitWebView* view = this->view();
        if (!view || !is_app_url(view_uri(view)))
            return make_error("no page of the app in this window");
        GVariantDict arguments;
        g_variant_dict_init(&arguments, nullptr);
        g_variant_dict_insert(&arguments, "name", "s", event.c_str());
        g_variant_dict_insert(&arguments, "payload", "s", payload_json.c_str());
        // The web engine only reads the arguments and never sinks them, so a floating variant handed
        // to it stayed alive with the payload it holds: every event's payload, for as long as the
        // program ran.
        GVariantPtr held(g_variant_ref_sink(g_variant_dict_end(&arguments)));
        webkit_web_view_call_async_javascript_function(view, deliver_event_script, -1, held.get(),
            linux_backend::bridge_world_name, nullptr, nullptr, nullptr, nullptr);
        return {};
    }

private:
    GtkWindow* gtk_window() const { return GTK_WINDOW(m_window); }
    // Asked for each time: the window may have been given a new view since (make_view_again).
    WebKitWebView* view() const
    {
        GtkWidget* child = m_window ? gtk_bin_get_child(GTK_BIN(m_window)) : nullptr;
        return child && WEBKIT_IS_WEB_VIEW(child) ? WEBKIT_WEB_VIEW(child) : nullptr;
    }
    GdkWindow* gdk_window() const { return m_window ? gtk_widget_get_window(m_window) : nullptr; }

    bool has_state(GdkWindowState state) const
    {
        auto* gdk = gdk_window();
        return gdk && (gdk_window_get_state(gdk) & state);
    }

    PhysicalPosition physical(int x, int y) const
    {
        double scale = scale_factor();
        return { static_cast<int>(x * scale), static_cast<int>(y * scale) };
    }
    PhysicalSize physical_size(int width, int height) const
    {
        double scale = scale_factor();
        return { static_cast<int>(width * scale), static_cast<int>(height * scale) };
    }

    PhysicalPosition logical_cursor() const
    {
        auto* seat = gdk_display_get_default_seat(gdk_display_get_default());
        auto* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        int x = 0, y = 0;
        if (pointer)
            gdk_device_get_position(pointer, nullptr, &x, &y);
        return { x, y };
    }

    static std::optional<MonitorInfo> monitor_info(GdkMonitor* monitor)
    {
        if (!monitor)
            return std::nullopt;
        int scale = gdk_monitor_get_scale_factor(monitor);
        GdkRectangle geometry {}, work {};
        gdk_monitor_get_geometry(monitor, &geometry);
        gdk_monitor_get_workarea(monitor, &work);
        MonitorInfo info;
        if (char const* model = gdk_monitor_get_model(monitor))
            info.name = model;
        info.size = { geometry.width * scale, geometry.height * scale };
        info.position = { geometry.x * scale, geometry.y * scale };
        info.work_area_size = { work.width * scale, work.height * scale };
        info.work_area_position = { work.x * scale, work.y * scale };
        info.scale_factor = scale;
        return info;
    }

    std::weak_ptr<AppCore> m_core;
    GtkWidget* m_window;
    bool m_always_on_top { false };
    std::optional<ThemeKind> m_theme; // set explicitly by the page, else the system\'s
};

// What a GTK signal needs to find its window again. Lives as long as the GtkWindow.
struct SignalTarget {
    std::weak_ptr<AppCore> core;
    Window* window;
};

void dispatch(SignalTarget const& target, WindowEvent const& event)
{
    if (auto core = target.core.lock()) {
        App app(core);
        app.dispatch_window_event(*target.window, event);
    }
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data)
{
    bool prevented = false;
    dispatch(*static_cast<SignalTarget*>(data), WindowEvent(WindowEventKind::close_requested, &prevented));
    return prevented ? TRUE : FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data)
{
    dispatch(*static_cast<SignalTarget*>(data), WindowEvent(WindowEventKind::focused));
    return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data)
{
    dispatch(*static_cast<SignalTarget*>(data), WindowEvent(WindowEventKind::unfocused));
    return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data)
{
    dispatch(*static_cast<SignalTarget*>(data), WindowEvent(WindowEventKind::moved));
    dispatch(*static_cast<SignalTarget*>(data), WindowEvent(WindowEventKind::resized));
    return FALSE;
}

void on_destroy(GtkWidget*, gpointer data)
{
    dispatch(*static_cast<SignalTarget*>(data), WindowEvent(WindowEventKind::destroyed));
}

// What a window needs to make its view again. Lives as long as the GtkWindow; the shell's
// WindowViews outlives every window.
struct ViewSlot {
    std::weak_ptr<AppCore> core;
    WindowViews* views;
    WindowDefinition definition;
    GtkWidget* window;
    GObjectPtr<WebKitUserContentManager> content;
    GObjectPtr<WebKitSettings> settings;
};

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer data);

enum class Transport { install, move };

// Makes the window's view, puts it in the window and starts loading the window's own page.
void make_view(ViewSlot& slot, Transport transport)
{
    auto core = slot.core.lock();
    if (!core)
        return;
    auto const& definition = slot.definition;
    auto* view = slot.views->create_view(slot.content.get(), slot.settings.get());
    if (transport == Transport::install)
        install_page_transport(core, slot.content.get(), view, definition.label);
    else
        move_page_transport(slot.content.get(), view);
    // Every window: dropped files must reach the pages that listen for them, and the page's HTML
    // drag-and-drop works alongside.
    install_file_drag_reports(core, view, definition.label);
    if (definition.transparent) {
        GdkRGBA clear { 0, 0, 0, 0 };
        webkit_web_view_set_background_color(view, &clear);
    }
    auto* own_page = new std::string(app_url(definition.page));
    g_object_set_data_full(
        G_OBJECT(view), "velmora-own-page", own_page, [](gpointer data) { delete static_cast<std::string*>(data); });
    install_web_view_policy(view, own_page);
    install_script_dialogs(view);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &slot);
    gtk_container_add(GTK_CONTAINER(slot.window), GTK_WIDGET(view));
    expect_top_navigation(view, *own_page);
    webkit_web_view_load_uri(view, own_page->c_str());
    gtk_widget_show(GTK_WIDGET(view));
}

// The old view goes with the container's reference, the new one takes over its content manager (the
// bridge, and whatever scripts others added there) and settings, so the page loads as before.
gboolean make_view_again(gpointer data)
{
    auto* window = static_cast<GtkWidget*>(data);
    auto* slot = static_cast<ViewSlot*>(g_object_get_data(G_OBJECT(window), "velmora-view-slot"));
    // A window destroyed meanwhile has left the list of toplevels, though this reference keeps it.
    std::unique_ptr<GList, ReleaseWith<g_list_free>> toplevels(gtk_window_list_toplevels());
    if (slot && g_list_find(toplevels.get(), window)) {
        if (GtkWidget* old = gtk_bin_get_child(GTK_BIN(window)))
            gtk_container_remove(GTK_CONTAINER(window), old);
        make_view(*slot, Transport::move);
    }
    g_object_unref(window);
    return G_SOURCE_REMOVE;
}

// A page in a process of its own, and the first window's page, reload in a new process; a page
// that shared the first window's process gets a new view related to the first, so the pages share
// one process again (a reload would give each a process of its own). The view is not replaced
// inside its own signal.
std::string_view termination_reason(WebKitWebProcessTerminationReason reason)
{
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
        return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return "exceeded its memory limit";
    default:
        return "was ended by the program";
    }
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data)
{
    auto* slot = static_cast<ViewSlot*>(data);
    // The page comes back either way; why it went is worth keeping for a crash or a leak.
    log_warn("the web process of " + slot->definition.label + " " + std::string(termination_reason(reason)));
    if (!slot->views->joins_first(view)) {
        log_debug("web process ended; reloading the page of " + slot->definition.label);
        expect_top_navigation(view, view_uri(view));
        webkit_web_view_reload(view);
        return;
    }
    log_debug("web process ended; making the view of " + slot->definition.label + " again");
    g_idle_add(make_view_again, g_object_ref(slot->window));
}

void set_icon(GtkWindow* window, AppContext const& context)
{
    if (context.default_icon.empty())
        return;
    GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(context.default_icon.data(), GDK_COLORSPACE_RGB, TRUE, 8,
        static_cast<int>(context.default_icon_width), static_cast<int>(context.default_icon_height),
        static_cast<int>(context.default_icon_width * 4), nullptr, nullptr));
    gtk_window_set_icon(window, icon.get());
}

} // namespace

std::unique_ptr<Window> create_gtk_window(
    std::shared_ptr<AppCore> const& core, WindowViews& views, WindowDefinition const& definition)
{
    auto& app_context = *core->context;
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, definition.title.value_or(app_context.product.product_name).c_str());
    gtk_window_set_default_size(window, static_cast<int>(definition.width), static_cast<int>(definition.height));

    GdkGeometry hints {};
    int hint_mask = 0;
    if (definition.min_width || definition.min_height) {
        hints.min_width = static_cast<int>(definition.min_width.value_or(0));
        hints.min_height = static_cast<int>(definition.min_height.value_or(0));
        hint_mask |= GDK_HINT_MIN_SIZE;
    }
    if (definition.max_width || definition.max_height) {
        hints.max_width = static_cast<int>(definition.max_width.value_or(G_MAXSHORT));
        hints.max_height = static_cast<int>(definition.max_height.value_or(G_MAXSHORT));
        hint_mask |= GDK_HINT_MAX_SIZE;
    }
    if (hint_mask)
        gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(hint_mask));

    gtk_window_set_resizable(window, definition.resizable);
    gtk_window_set_decorated(window, definition.decorations);
    gtk_window_set_deletable(window, definition.closable);
    gtk_window_set_keep_above(window, definition.always_on_top);
    gtk_window_set_keep_below(window, definition.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window, definition.skip_taskbar);
    gtk_window_set_skip_pager_hint(window, definition.skip_taskbar);
    gtk_window_set_focus_on_map(window, definition.focused);
    gtk_window_set_accept_focus(window, definition.focusable);
    if (definition.visible_on_all_workspaces)
        gtk_window_stick(window);
    if (definition.centered)
        gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    else if (definition.x && definition.y)
        gtk_window_move(window, static_cast<int>(*definition.x), static_cast<int>(*definition.y));
    if (definition.transparent) {
        // An RGBA visual makes the window see-through wherever the page paints nothing, as long as a
        // compositor runs; without one the background stays opaque black, which X11 cannot avoid.
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget)))
            gtk_widget_set_visual(widget, visual);
        gtk_widget_set_app_paintable(widget, TRUE);
    }
    set_icon(window, app_context);

    auto* slot = new ViewSlot { core, &views, definition, widget,
        GObjectPtr<WebKitUserContentManager>(webkit_user_content_manager_new()),
        GObjectPtr<WebKitSettings>(webkit_settings_new()) };
    g_object_set_data_full(
        G_OBJECT(widget), "velmora-view-slot", slot, [](gpointer data) { delete static_cast<ViewSlot*>(data); });
    bool developer_tools = definition.developer_tools.value_or(
#ifdef NDEBUG
        false
#else
        true
#endif
    );
    g_object_set(slot->settings.get(), "enable-developer-extras", developer_tools, "enable-media-stream", TRUE,
        "enable-webaudio", TRUE, "media-playback-requires-user-gesture", FALSE, "javascript-can-access-clipboard",
        FALSE, "enable-javascript", !definition.scripts_disabled, "enable-mock-capture-devices",
        app_context.mock_capture_devices, nullptr);
    // Over a rasteriser on the CPU, compositing on the GPU path buys nothing and has killed the web
    // process under load (one of the engine's own checks, the page reloaded under the user); the
    // pages draw on the CPU path instead, as they would on a GPU-less browser.
    if (auto const& renderer = gl_renderer(); renderer && is_software_renderer(*renderer))
        webkit_settings_set_hardware_acceleration_policy(
            slot->settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    make_view(*slot, Transport::install);

    auto result = std::make_unique<Window>(
        definition.label, std::make_unique<GtkWindowBackend>(std::weak_ptr<AppCore>(core), widget));
    auto* target = new SignalTarget { core, result.get() };
    g_object_set_data_full(G_OBJECT(widget), "velmora-signal-target", target,
        [](gpointer data) { delete static_cast<SignalTarget*>(data); });
    g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete_event), target);
    g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus_in), target);
    g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus_out), target);
    g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), target);
    g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), target);

    if (definition.always_on_top)
        static_cast<GtkWindowBackend&>(result->native()).set_always_on_top(true);
    if (definition.maximized)
        gtk_window_maximize(window);
    if (definition.fullscreen)
        gtk_window_fullscreen(window);

    if (definition.transparent && definition.shaped_by_content)
        ContentShape::attach(widget, definition.visible).look();
    if (definition.visible) {
        gtk_widget_show(widget);
    } else {
        gtk_widget_realize(widget); // hidden, but its page loads now, ready for the first show
    }
    return result;
}

} // namespace velmora
