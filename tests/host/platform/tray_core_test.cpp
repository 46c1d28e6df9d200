/*
 * Drives the tray logic shared by the backends through a minimal subclass, with no window system
 * involved. Icon events go in through report_icon_event, whose return value says whether the menu
 * opens, and menu choices go in through activate_menu_item. The handlers passed at construction
 * capture locals by reference, so each test reads from those locals what the base class forwarded.
 */
#include "platform/tray.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace velmora;

// A tray with no system behind it: what every backend's tray keeps alike, alone.
class BareTray final : public TrayCore {
public:
    BareTray(TrayDescription const& description, IconHandler on_icon, MenuHandler on_menu)
        : TrayCore(description, std::move(on_icon), std::move(on_menu))
    { }
    bool is_shown() const override { return true; }
    Result<void> set_image(TrayImage const&) override { return {}; }
    using TrayCore::report_icon_event;
};

TEST(TrayCore, OnlyAClickReleaseOfTheMenuButtonOpensTheMenu)
{
    using Kind = TrayIconEvent::Kind;
    struct Case {
        char const* name;
        TrayIconEvent event;
        bool opens_on_right_only;
        bool opens_on_left_too;
    };
    Case const cases[] = {
        { "right release", { Kind::click, TrayMouseButton::right, TrayButtonState::up }, true, true },
        { "right press", { Kind::click, TrayMouseButton::right, TrayButtonState::down }, false, false },
        { "left release", { Kind::click, TrayMouseButton::left, TrayButtonState::up }, false, true },
        { "left press", { Kind::click, TrayMouseButton::left, TrayButtonState::down }, false, false },
        { "middle release", { Kind::click, TrayMouseButton::middle, TrayButtonState::up }, false, false },
        { "left double click", { Kind::double_click, TrayMouseButton::left, TrayButtonState::down }, false, false },
        // A move carries the default button and state, which must not read as a left release.
        { "pointer move", { Kind::move, TrayMouseButton::left, TrayButtonState::up }, false, false },
    };
    // The left-click option is fixed at construction, so each value gets its own tray and its own
    // counter. The left release is the one case whose answer differs: false in the first round,
    // true in the second.
    for (bool left_too : { false, true }) {
        int reported = 0;
        BareTray tray(
            { "tray", "", {}, std::nullopt, left_too }, [&](TrayIconEvent const&) { ++reported; },
            [](std::string const&) {});
        for (auto const& c : cases) {
            bool const expected = left_too ? c.opens_on_left_too : c.opens_on_right_only;
            EXPECT_EQ(tray.report_icon_event(c.event), expected) << c.name << ", left click opens: " << left_too;
        }
        // Reporting and opening the menu are separate: all seven events must be counted, including
        // those that returned false.
        EXPECT_EQ(reported, int(std::size(cases))) << "every event reaches the icon handler";
    }
}

TEST(TrayCore, RunsOnlyEnabledItemsThatAreNoSeparator)
{
    std::vector<std::string> chosen;
    TrayDescription description { "tray", "", {}, std::nullopt, false };
    description.menu = { { "talk", "Hablar", true }, TrayMenuEntry::separator(), { "later", "Luego", false },
        { "quit", "Salir", true } };
    BareTray tray(
        description, [](TrayIconEvent const&) {}, [&](std::string const& id) { chosen.push_back(id); });
    // The empty id, the disabled "later" and the unknown "nothing" must be dropped without
    // reaching the handler, and the two valid choices must arrive in call order.
    for (char const* id : { "talk", "", "later", "nothing", "quit" })
        tray.activate_menu_item(id);
    EXPECT_EQ(chosen, (std::vector<std::string> { "talk", "quit" }));
    // Disabled entries and separators cannot be chosen but still count as menu entries.
    EXPECT_EQ(tray.menu_entries().size(), 4u);
}

} // namespace
