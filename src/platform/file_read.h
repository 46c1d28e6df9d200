#pragma once

// Reading a whole local file with an upper bound on its size.

#include <cstdint>
#include <string>

#include "platform/result.h"

namespace velmora {

struct BoundedRead {
    bool too_large { false }; // above the limit: by its metadata (then nothing was read) or by what was read
    std::string bytes; // the whole file when not too large
};

// Follows links. The metadata is read first, so a file above the limit costs no read; the read
// then stops one byte past the limit, so a file that grew in between is caught as well. Opening
// never blocks (a FIFO without a writer), and only regular files are read. Failures carry the
// system's text ("message (os error N)"). Any thread.
Result<BoundedRead> read_file_bounded(std::string const& path, std::uint64_t limit);

} // namespace velmora
