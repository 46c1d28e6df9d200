#include "platform/file_read.h"

#include "platform/file_open.h"

#include <algorithm>
#include <memory>

namespace velmora {

Result<BoundedRead> read_file_bounded(std::string const& path, std::uint64_t limit)
{
    auto opened = open_for_bounded_read(path, limit);
    if (!opened)
        return opened.error();
    if (!opened.value().file)
        return BoundedRead { true, {} };
    OpenFile& file = *opened.value().file;

    // One byte past the limit tells a file that grew since the size was taken; files whose
    // metadata says 0 (those of /proc) are read as far as they go.
    std::uint64_t const ceiling = limit + 1;
    std::string bytes;
    bytes.resize(std::size_t(std::min<std::uint64_t>(opened.value().size + 1, ceiling)));
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() >= ceiling)
                break;
            bytes.resize(
                std::size_t(std::min<std::uint64_t>(std::max<std::uint64_t>(bytes.size() * 2, 4096), ceiling)));
        }
        auto n = file.read_some(bytes.data() + got, bytes.size() - got);
        if (!n)
            return n.error();
        if (n.value() == 0)
            break;
        got += n.value();
    }
    if (got > limit)
        return BoundedRead { true, {} };
    bytes.resize(got);
    return BoundedRead { false, std::move(bytes) };
}

Result<bool> read_file_in_pieces(
    std::string const& path, std::uint64_t limit, SizeSink const& on_size, PieceSink const& on_piece)
{
    auto opened = open_for_bounded_read(path, limit);
    if (!opened)
        return opened.error();
    if (!opened.value().file)
        return true;
    OpenFile& file = *opened.value().file;
    on_size(opened.value().size);

    // A multiple of three, so Base64 takes each piece whole.
    constexpr std::size_t piece_size = std::size_t(3) << 20;
    std::unique_ptr<char[]> buffer(new char[piece_size]);
    std::uint64_t total = 0;
    for (;;) {
        auto n = file.read_some(buffer.get(), piece_size);
        if (!n)
            return n.error();
        if (n.value() == 0)
            return false;
        total += n.value();
        if (total > limit)
            return true;
        on_piece(std::string_view(buffer.get(), n.value()));
    }
}

} // namespace velmora
