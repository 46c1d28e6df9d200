#include "platform/clipboard.h"

namespace velmora {

std::string ClipboardError::text() const
{
    switch (kind) {
    case Kind::content_not_available:
        return "The clipboard contents were not available in the requested format or the clipboard is empty.";
    case Kind::not_supported:
        return "The selected clipboard is not supported with the current system configuration.";
    case Kind::occupied:
        return "The native clipboard is not accessible due to being held by another party.";
    case Kind::conversion_failure:
        // "about the be" is the text the web UI already knows; it stays as it is.
        return "The image or the text that was about the be transferred to/from the clipboard could not be converted "
               "to the appropriate format.";
    case Kind::unknown:
        break;
    }
    return "Unknown error while interacting with the clipboard: " + description;
}

} // namespace velmora
