/*
 * Finds out which OpenGL renderer the display offers and tells whether it runs on the CPU. The
 * driver is asked through a throwaway window and context, and the answer, including a failure, is
 * kept for the life of the process.
 */
#if !defined(__linux__)
#    error "Linux only"
#endif

// Needs: libgtk-3-dev, libepoxy-dev. The renderer is read through a GL context of GDK's own on a
// window that is never shown; the web process's EGL reaches the same Mesa driver on the same display.

#include "platform/linux/gl_renderer.h"

#include "platform/log.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <epoxy/gl.h>
#include <gtk/gtk.h>

namespace velmora {

namespace {

std::optional<std::string> ask_renderer()
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_POPUP);
    // Realizing creates the GDK window that the context needs without putting it on the screen.
    gtk_widget_realize(window);
    std::optional<std::string> renderer;
    GError* error = nullptr;
    GdkGLContext* context = gdk_window_create_gl_context(gtk_widget_get_window(window), &error);
    if (context && gdk_gl_context_realize(context, &error)) {
        gdk_gl_context_make_current(context);
        // The string belongs to the driver, so it is copied while the context is still current.
        if (auto const* text = reinterpret_cast<char const*>(glGetString(GL_RENDERER)))
            renderer = text;
        gdk_gl_context_clear_current();
    }
    if (error) {
        log_debug(std::string("no OpenGL context to read the renderer from: ") + error->message);
        g_error_free(error);
    }
    // The context can exist and still fail to realize, so it is released apart from the error.
    if (context)
        g_object_unref(context);
    gtk_widget_destroy(window);
    return renderer;
}

} // namespace

std::optional<std::string> const& gl_renderer()
{
    static std::optional<std::string> const renderer = [] {
        auto asked = ask_renderer();
        log(LogLevel::info,
            "OpenGL renderer: " + asked.value_or("none")
                + (asked && is_software_renderer(*asked) ? " (software)" : ""));
        return asked;
    }();
    return renderer;
}

bool is_software_renderer(std::string_view renderer)
{
    // Matches in any letter case and anywhere in the string: "llvmpipe (LLVM 15.0.6, 256 bits)"
    // contains "llvmpipe" and counts as software.
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    constexpr std::array<std::string_view, 4> software { "llvmpipe", "softpipe", "swrast", "software" };
    return std::any_of(
        software.begin(), software.end(), [&](auto name) { return lower.find(name) != std::string::npos; });
}

} // namespace velmora
