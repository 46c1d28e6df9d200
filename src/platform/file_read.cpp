#include "platform/file_read.h"

#include "platform/file_open.h"

#include <algorithm>
#include <memory>

namespace velmora {

Result<BoundedRead> read_file_bounded(std::string const& path, std::uint64_t limit)
{
    VELMORA_TRY(auto opened, open_for_bounded_read(path, limit));
    if (!opened.file)
        return BoundedRead { true, {} };
    OpenFile& file = *opened.file;

    // One byte past the limit tells a file that grew since the size was taken; files whose
    // metadata says 0 (those of /proc) are read as far as they go.
    std::uint64_t const ceiling = limit + 1;
    std::string bytes;
    bytes.resize(std::size_t(std::min<std::uint64_t>(opened.size + 1, ceiling)));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() >= ceiling)
                break;
            bytes.resize(
                std::size_t(std::min<std::uint64_t>(std::max<std::uint64_t>(bytes.size() * 2, 4096), ceiling)));
        }
        VELMORA_TRY(std::size_t n, file.read_some(bytes.data() + got, bytes.size() - got));
        if (n == 0)
            break;
        got += n;
    }
    if (got > limit)
        return BoundedRead { true, {} };
    bytes.resize(got);
    return BoundedRead { false, std::move(bytes) };
}

Result<bool> read_file_in_pieces(
    std::string const& path, std::uint64_t limit, SizeSink const& on_size, PieceSink const& on_piece)
{
    VELMORA_TRY(auto opened, open_for_bounded_read(path, limit));
    if (!opened.file)
        return true;
    OpenFile& file = *opened.file;
    on_size(opened.size);

    // A multiple of three, so Base64 takes each piece whole.
    constexpr std::size_t piece_size = std::size_t(3) << 20;
    std::unique_ptr<char[]> buffer(new char[piece_size]);
    std::uint64_t total = 0;
    for (;;) {
        VELMORA_TRY(std::size_t n, file.read_some(buffer.get(), piece_size));
        if (n == 0)
            return false;
        total += n;
        if (total > limit)
            return true;
        on_piece(std::string_view(buffer.get(), n));
    }
}

} // namespace velmora
