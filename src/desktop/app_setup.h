#pragma once

// The setup hook's handlers: the five global shortcuts and the tray icon with its menu.

#include "platform/app.h"
#include "platform/global_shortcuts.h"
#include "platform/tray.h"

#include <array>
#include <string_view>

namespace velmora {

enum class HotkeyAction { hotkey_mic, hotkey_conversation, clipboard_assist, read_aloud, dictation_toggle };

struct HotkeyBinding {
    std::string_view name;
    Shortcut shortcut;
    HotkeyAction action;
    std::string_view failure_text; // "{}" stands for the service's text
};

// In registration order, which is also the order a press is matched in.
inline constexpr std::array<HotkeyBinding, 5> hotkey_bindings { {
    { "mic_shortcut", { modifier_ctrl | modifier_shift, ShortcutKey::space }, HotkeyAction::hotkey_mic,
        "No se pudo registrar el atajo del mic: {}" },
    { "conversation_shortcut", { modifier_ctrl | modifier_alt | modifier_shift, ShortcutKey::space },
        HotkeyAction::hotkey_conversation, "No se pudo registrar el atajo de plática fluida: {}" },
    { "clipboard_shortcut", { modifier_ctrl | modifier_shift, ShortcutKey::c }, HotkeyAction::clipboard_assist,
        "No se pudo registrar el atajo del portapapeles: {}" },
    { "read_aloud_shortcut", { modifier_ctrl | modifier_shift, ShortcutKey::l }, HotkeyAction::read_aloud,
        "No se pudo registrar el atajo de leer en voz alta: {}" },
    { "dictation_shortcut", { modifier_ctrl | modifier_shift, ShortcutKey::d }, HotkeyAction::dictation_toggle,
        "No se pudo registrar el atajo de dictado: {}" },
} };

// The tray: "main-tray", tooltip "Asistente", and its menu top to bottom.
TrayDescription tray_description(App const& app);

// Loop thread. A release does nothing; a press runs the first binding equal to it, once.
void handle_global_shortcut(App& app, Shortcut shortcut, ShortcutState state);
void handle_tray_icon_event(App& app, TrayIconEvent const& event);
void handle_tray_menu_event(App& app, std::string const& item_id);

void emit_hotkey_mic(App& app);
void emit_hotkey_conversation(App& app);
void emit_clipboard_assist(App& app);
void emit_dictation_toggle(App& app);
void start_read_aloud(App& app);

} // namespace velmora
