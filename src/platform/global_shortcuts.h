#pragma once

// System-wide keyboard shortcuts: a chord registered here reaches the handler wherever the focus
// is. Holding the keys gives one press and one release, never the keyboard's auto-repeat.

#include "platform/result.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace velmora {

enum Modifier : std::uint8_t {
    modifier_ctrl = 1 << 0,
    modifier_alt = 1 << 1,
    modifier_shift = 1 << 2,
};

// Keys by their place on a US layout.
enum class ShortcutKey { space, c, d, l };

struct Shortcut {
    std::uint8_t modifiers { 0 };
    ShortcutKey key { ShortcutKey::space };
    bool operator==(Shortcut const&) const = default;
};

enum class ShortcutState { pressed, released };

class GlobalShortcuts {
public:
    // Called on the service's own thread; post to the loop for anything beyond a quick check.
    using Handler = std::function<void(Shortcut, ShortcutState)>;

    static Result<std::unique_ptr<GlobalShortcuts>> create(Handler handler);
    virtual ~GlobalShortcuts() = default;

    // Takes the chord for this program. A chord another program holds is refused with a text
    // that says so; the chords registered before stay.
    virtual Result<void> register_shortcut(Shortcut shortcut) = 0;
};

} // namespace velmora
