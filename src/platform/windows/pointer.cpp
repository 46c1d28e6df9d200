#if !defined(_WIN32)
#    error "This file is the Windows implementation of platform/pointer.h"
#endif

// Windows: GetAsyncKeyState and GetCursorPos (user32); both read the system's input state, so the
// poller's thread needs no window or message queue of its own.

#include <windows.h>

#include "platform/pointer.h"

namespace velmora {

namespace {

bool held(int virtual_key)
{
    // The most significant bit of the answer is the button's state right now.
    return (static_cast<unsigned short>(GetAsyncKeyState(virtual_key)) & 0x8000u) != 0;
}

class Win32PointerState final : public PointerState {
public:
    // The physical buttons: a swapped pair still counts, since either one does.
    bool left_or_right_held() override { return held(VK_LBUTTON) || held(VK_RBUTTON); }

    std::optional<PhysicalPosition> position() override
    {
        POINT point {};
        if (!GetCursorPos(&point))
            return std::nullopt;
        return PhysicalPosition { point.x, point.y };
    }
};

} // namespace

Result<std::unique_ptr<PointerState>> PointerState::create()
{
    return std::unique_ptr<PointerState>(new Win32PointerState());
}

} // namespace velmora
