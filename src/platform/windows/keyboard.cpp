#if !defined(_WIN32)
#    error "This file is the Windows implementation of platform/keyboard.h"
#endif

// Windows: SendInput (user32). The command layer already names keys by their virtual-key codes,
// so each event goes over as it is.

#include <windows.h>

#include <vector>

#include "platform/keyboard.h"

namespace velmora {

namespace {

class SendInputKeyboard final : public Keyboard {
public:
    void send(std::span<KeyEvent const> events) override
    {
        if (events.empty())
            return;
        std::vector<INPUT> inputs(events.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            INPUT& input = inputs[i];
            input.type = INPUT_KEYBOARD;
            input.ki.wVk = events[i].virtual_key;
            input.ki.wScan = 0;
            input.ki.dwFlags = events[i].direction == KeyDirection::up ? KEYEVENTF_KEYUP : 0;
            input.ki.time = 0;
            input.ki.dwExtraInfo = 0;
        }
        // One call, so no other input can come between the events of a batch. What the system
        // refuses (a locked desktop, a window of higher integrity in front) cannot be retried.
        SendInput(UINT(inputs.size()), inputs.data(), int(sizeof(INPUT)));
    }
};

} // namespace

Result<std::unique_ptr<Keyboard>> create_keyboard() { return std::unique_ptr<Keyboard>(new SendInputKeyboard()); }

} // namespace velmora
