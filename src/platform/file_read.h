#pragma once

// Reading a whole local file with an upper bound on its size.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

// The same checks and limit, the file handed over piece by piece as it is read, so a caller that
// transforms it never holds the whole file: `on_size` gets the size the metadata gives before the
// first piece. Answers whether the file was above the limit; the pieces given until then are to
// be thrown away.
using SizeSink = std::function<void(std::uint64_t size)>;
using PieceSink = std::function<void(std::string_view piece)>;
Result<bool> read_file_in_pieces(
    std::string const& path, std::uint64_t limit, SizeSink const& on_size, PieceSink const& on_piece);

} // namespace velmora
