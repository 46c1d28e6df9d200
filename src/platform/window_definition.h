#pragma once

// How the shell makes one window: the fields the backends read when they create it.

#include <optional>
#include <string>
#include <vector>

namespace velmora {

enum class WindowTheme { light, dark };

// One window the shell creates at start. Sizes and positions are logical pixels; an empty optional
// means the field is absent and the shell's default applies.
struct WindowDefinition {
    std::string label { "main" };
    bool create_at_start { true };
    std::string page { "index.html" };
    std::optional<std::string> title;
    double width { 800 };
    double height { 600 };
    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    std::optional<double> x;
    std::optional<double> y;
    bool centered { false };
    bool resizable { true };
    bool maximizable { true };
    bool minimizable { true };
    bool closable { true };
    bool fullscreen { false };
    bool maximized { false };
    bool focused { true };
    bool focusable { true };
    bool transparent { false };
    // A see-through window that is only what its page draws (the island): shaped to nothing while
    // the page draws nothing, clicked only where it draws. Needs `transparent`.
    bool shaped_by_content { false };
    bool visible { true };
    bool decorations { true };
    bool always_on_bottom { false };
    bool always_on_top { false };
    bool visible_on_all_workspaces { false };
    bool content_protected { false };
    bool skip_taskbar { false };
    bool shadow { true };
    bool zoom_hotkeys { false };
    bool link_previews { true };
    bool form_autofill { true };
    std::optional<WindowTheme> theme;
    std::optional<bool> developer_tools;
    std::optional<std::string> background_color;
    bool private_browsing { false };
    bool https_app_scheme { false };
    bool scripts_disabled { false };
    bool browser_extensions { false };
};

} // namespace velmora
