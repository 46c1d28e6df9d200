#pragma once

// What each system supplies to the bounded reads of platform/file_read.h: the file opened for
// reading once its kind has been checked, with the size its metadata gives. The reading itself, and
// the limit, are the same everywhere (platform/file_read.cpp).

#include "platform/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

class OpenFile {
public:
    virtual ~OpenFile() = default;
    // Fills `buffer` until it holds `room` bytes or the file ends; the count read.
    virtual Result<std::size_t> read_some(char* buffer, std::size_t room) = 0;
};

struct OpenedForRead {
    std::unique_ptr<OpenFile> file; // none when the metadata already says too large
    std::uint64_t size { 0 };
};

// Only regular files open; failures carry the system's text.
Result<OpenedForRead> open_for_bounded_read(std::string const& path, std::uint64_t limit);

} // namespace velmora
