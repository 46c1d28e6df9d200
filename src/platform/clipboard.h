#pragma once

// The system clipboard as Unicode text (UTF-8 in the host).

#include <memory>
#include <string>
#include <variant>

#include "platform/result.h"

namespace velmora {

struct ClipboardError {
    enum class Kind { content_not_available, not_supported, occupied, conversion_failure, unknown };

    Kind kind;
    std::string description; // only for `unknown`

    // The fixed text the commands pass on unchanged.
    std::string text() const;
};

template<typename T>
using ClipboardResult = std::variant<T, ClipboardError>;

struct ClipboardDone { };

// Loop thread only. Each call is one attempt (one opening of the clipboard); the retries of an
// occupied clipboard are the caller's.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual ClipboardResult<std::string> read_text() = 0;
    // Replaces the whole clipboard with the text as its only content.
    virtual ClipboardResult<ClipboardDone> write_text(std::string const& text) = 0;
};

// The system clipboard; needs only that the toolkit is initialised on the loop thread. Succeeds even
// without a display, whose absence each call then reports.
Result<std::unique_ptr<Clipboard>> create_clipboard();

} // namespace velmora
