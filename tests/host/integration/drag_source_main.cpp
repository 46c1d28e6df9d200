// A file manager's part in a drag, for the drag tests: a small window at (x, y) offering the given
// URIs as text/uri-list, dragged by a pointer that XTest moves to (to_x, to_y) and releases there
// ("drop"), or moves there and back to its own window before releasing ("leave").
//   velmora_drag_source <x> <y> <to_x> <to_y> drop|leave <uri>...
// Ends with 0 once the drag has ended, 1 on bad arguments, 2 when nothing ended it in time.

#include <cstdio>
#include <cstdlib>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <string>
#include <vector>

// Xlib last: its macros clash with the headers above.
#include <X11/extensions/XTest.h>

namespace {

struct Plan {
    int x = 0, y = 0, to_x = 0, to_y = 0;
    bool back_out = false;
    std::vector<std::string> uris;
    std::vector<std::pair<int, int>> path; // pointer positions after the press, one a step
    std::size_t step = 0;
};

constexpr int side = 100;

Display* x_display() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

void move_pointer(int x, int y)
{
    XTestFakeMotionEvent(x_display(), -1, x, y, CurrentTime);
    XFlush(x_display());
}

void button(bool press)
{
    XTestFakeButtonEvent(x_display(), 1, press ? True : False, CurrentTime);
    XFlush(x_display());
}

// Small steps, each after the loop has had time to answer the last one: XDND is a conversation.
void walk(std::vector<std::pair<int, int>>& path, int from_x, int from_y, int to_x, int to_y)
{
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i)
        path.emplace_back(from_x + (to_x - from_x) * i / steps, from_y + (to_y - from_y) * i / steps);
    // Linger, first wiggling so motion keeps coming, then still at the exact place for a while: the
    // target (and its web process, on a loaded machine) must have answered the last position before
    // the release, or the drop lands where the pointer was a moment ago.
    for (int i = 0; i < 8; ++i)
        path.emplace_back(to_x + (i + 1) % 2, to_y);
    for (int i = 0; i < 40; ++i)
        path.emplace_back(to_x, to_y);
}

gboolean next_step(gpointer data)
{
    auto* plan = static_cast<Plan*>(data);
    if (plan->step < plan->path.size()) {
        auto [x, y] = plan->path[plan->step++];
        move_pointer(x, y);
        return G_SOURCE_CONTINUE;
    }
    button(false);
    return G_SOURCE_REMOVE;
}

gboolean start(gpointer data)
{
    auto* plan = static_cast<Plan*>(data);
    int cx = plan->x + side / 2, cy = plan->y + side / 2;
    move_pointer(cx, cy);
    button(true);
    walk(plan->path, cx, cy, plan->to_x, plan->to_y);
    if (plan->back_out)
        walk(plan->path, plan->to_x, plan->to_y, cx, cy);
    g_timeout_add(60, next_step, plan);
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 7)
        return 1;
    Plan plan;
    plan.x = std::atoi(argv[1]);
    plan.y = std::atoi(argv[2]);
    plan.to_x = std::atoi(argv[3]);
    plan.to_y = std::atoi(argv[4]);
    plan.back_out = std::string(argv[5]) == "leave";
    for (int i = 6; i < argc; ++i)
        plan.uris.emplace_back(argv[i]);

    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr))
        return 1;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), side, side);
    gtk_window_move(GTK_WINDOW(window), plan.x, plan.y);

    GtkTargetEntry targets[] = { { const_cast<gchar*>("text/uri-list"), 0, 0 } };
    gtk_drag_source_set(window, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
    g_signal_connect(window, "drag-data-get",
        G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* selection, guint, guint, gpointer data) {
            auto* plan = static_cast<Plan*>(data);
            std::vector<gchar*> uris;
            for (auto& uri : plan->uris)
                uris.push_back(uri.data());
            uris.push_back(nullptr);
            gtk_selection_data_set_uris(selection, uris.data());
        }),
        &plan);
    g_signal_connect(window, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) {
        // The target's answer may still be on its way; a moment more, then done.
        g_timeout_add(
            300,
            [](gpointer) -> gboolean {
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            },
            nullptr);
    }),
        nullptr);
    static int code = 0;
    g_timeout_add_seconds(
        20,
        [](gpointer) -> gboolean {
            code = 2;
            button(false);
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        g_timeout_add(300, start, data);
        return FALSE;
    }),
        &plan);
    gtk_widget_show_all(window);
    gtk_main();
    return code;
}
