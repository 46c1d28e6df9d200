#pragma once

// The mouse as the island's hot-zone poller reads it, from its own thread.

#include "platform/result.h"
#include "platform/window.h"

#include <memory>
#include <optional>

namespace velmora {

class PointerState {
public:
    // Any thread (each instance is used by one thread only).
    static Result<std::unique_ptr<PointerState>> create();
    virtual ~PointerState() = default;

    // Left or right held; the middle button does not count.
    virtual bool left_or_right_held() = 0;
    // On the virtual screen, physical px; nothing when the query fails.
    virtual std::optional<PhysicalPosition> position() = 0;
};

} // namespace velmora
