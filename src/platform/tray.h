#pragma once

// The notification-area icon with its menu. Loop thread only.

#include "platform/result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

struct TrayMenuEntry {
    std::string id; // empty for a separator
    std::string text;
    bool enabled { true };

    static TrayMenuEntry separator() { return {}; }
    bool is_separator() const { return id.empty(); }
};

// Whether the menu has an entry with this id that the user can choose (not a separator, enabled).
inline bool is_choosable_menu_item(std::vector<TrayMenuEntry> const& entries, std::string const& item_id)
{
    for (auto const& entry : entries) {
        if (!entry.is_separator() && entry.enabled && entry.id == item_id)
            return true;
    }
    return false;
}

struct TrayImage {
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes, rows top to bottom
};

struct TrayDescription {
    std::string id;
    std::string tooltip;
    std::vector<TrayMenuEntry> menu;
    std::optional<TrayImage> image;
    // Off: the menu opens on a right-button release only.
    bool menu_on_left_click { false };
};

enum class TrayMouseButton { left, right, middle };
enum class TrayButtonState { down, up };

struct TrayIconEvent {
    enum class Kind { click, double_click, enter, move, leave };
    Kind kind { Kind::click };
    TrayMouseButton button { TrayMouseButton::left };
    TrayButtonState state { TrayButtonState::up };
};

class Tray {
public:
    using IconHandler = std::function<void(TrayIconEvent const&)>;
    using MenuHandler = std::function<void(std::string const& item_id)>;

    static Result<std::unique_ptr<Tray>> create(TrayDescription description, IconHandler on_icon, MenuHandler on_menu);
    virtual ~Tray() = default;

    std::string const& id() const { return m_id; }

    // Whether a tray host shows the icon. Without one there is no icon to click and no menu.
    virtual bool is_shown() const = 0;
    virtual Result<void> set_image(TrayImage const& image) = 0;

    // Runs the menu item as if the user had picked it (for the tray host's keyboard navigation and
    // for tests); false when no enabled item has that id.
    virtual bool activate_menu_item(std::string const& item_id) = 0;
    virtual std::vector<TrayMenuEntry> menu_entries() const = 0;

protected:
    explicit Tray(std::string id)
        : m_id(std::move(id))
    { }

private:
    std::string m_id;
};

} // namespace velmora
