#pragma once

// Synthesized key presses for the program that has the keyboard focus. Keys are named by the
// Windows virtual-key codes, the one portable naming the command layer uses; each backend maps them.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/result.h"

namespace velmora {

enum class KeyDirection { down, up };

struct KeyEvent {
    std::uint16_t virtual_key;
    KeyDirection direction;

    bool operator==(KeyEvent const&) const = default;
};

// Any thread; one batch is delivered as a whole before the call returns.
class Keyboard {
public:
    virtual ~Keyboard() = default;

    // Sends the events in order. Failures are not reported: a lost key press cannot be repaired by
    // the caller. A key-up for a key that is not down has no effect.
    virtual void send(std::span<KeyEvent const> events) = 0;
};

// The system's keyboard automation, on a connection of its own.
Result<std::unique_ptr<Keyboard>> create_keyboard();

} // namespace velmora
