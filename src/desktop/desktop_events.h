#pragma once

// The events the host sends to the pages, with whom each goes to. Senders name them from here.

#include <array>
#include <string_view>

namespace velmora {

namespace desktop_event {
inline constexpr std::string_view hotkey_mic = "desktop:hotkey-mic";
inline constexpr std::string_view hotkey_conversation = "desktop:hotkey-conversation";
inline constexpr std::string_view dictation_toggle = "desktop:dictation-toggle";
inline constexpr std::string_view clipboard_assist = "desktop:clipboard-assist";
inline constexpr std::string_view read_aloud = "desktop:read-aloud";
inline constexpr std::string_view file_intent = "desktop:file-intent";
inline constexpr std::string_view island_hot = "island:hot";
inline constexpr std::string_view stage_closed = "stage:closed";
} // namespace desktop_event

struct DesktopEventRoute {
    std::string_view name;
    std::string_view only_window; // empty: every window
};

inline constexpr std::array<DesktopEventRoute, 8> desktop_event_routes { {
    { desktop_event::hotkey_mic, {} },
    { desktop_event::hotkey_conversation, {} },
    { desktop_event::dictation_toggle, {} },
    { desktop_event::clipboard_assist, {} },
    { desktop_event::read_aloud, {} },
    { desktop_event::file_intent, {} },
    { desktop_event::island_hot, "island" },
    { desktop_event::stage_closed, {} },
} };

} // namespace velmora
