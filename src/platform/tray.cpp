/*
 * Holds a tray's menu entries and handlers, passing a picked item or an icon event to its handler
 * and telling the backend when to open the menu.
 */
#include "platform/tray.h"

namespace velmora {

TrayCore::TrayCore(TrayDescription const& description, IconHandler on_icon, MenuHandler on_menu)
    : Tray(description.id)
    , m_entries(description.menu)
    , m_menu_on_left_click(description.menu_on_left_click)
    , m_on_icon(std::move(on_icon))
    , m_on_menu(std::move(on_menu))
{ }

bool TrayCore::activate_menu_item(std::string const& item_id)
{
    for (auto const& entry : m_entries) {
        if (!entry.is_separator() && entry.enabled && entry.id == item_id) {
            m_on_menu(item_id);
            return true;
        }
    }
    return false;
}

bool TrayCore::report_icon_event(TrayIconEvent const& event)
{
    m_on_icon(event);
    // Only the release counts, so one press and release asks for the menu once.
    if (event.kind != TrayIconEvent::Kind::click || event.state != TrayButtonState::up)
        return false;
    return event.button == TrayMouseButton::right || (event.button == TrayMouseButton::left && m_menu_on_left_click);
}

} // namespace velmora
