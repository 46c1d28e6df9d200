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

// What every backend's tray keeps alike: the menu's entries, the two handlers and which click opens
// the menu. A backend derives from it and does only the system's part: the icon, the native menu and
// turning the system's events into these calls.
class TrayCore : public Tray {
public:
    bool activate_menu_item(std::string const& item_id) final;
    std::vector<TrayMenuEntry> menu_entries() const final { return m_entries; }

protected:
    TrayCore(TrayDescription const& description, IconHandler on_icon, MenuHandler on_menu);

    std::vector<TrayMenuEntry> const& entries() const { return m_entries; }

    // Hands the event to the icon handler; true when it is the click release that opens the menu:
    // the right button's, or the left's when the menu opens on a left click too.
    bool report_icon_event(TrayIconEvent const& event);

private:
    std::vector<TrayMenuEntry> m_entries;
    bool m_menu_on_left_click;
    IconHandler m_on_icon;
    MenuHandler m_on_menu;
};

} // namespace velmora
