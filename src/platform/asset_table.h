#pragma once

// The embedded web UI: every file of the built bundle, Brotli-compressed at build time and kept as
// constant data of the program. Nothing is decompressed until a page asks for a file, and then into
// a fresh buffer each time, so serving keeps no cache of its own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct AssetEntry {
    std::string_view path; // absolute URL path, e.g. "/index.html"
    std::span<std::uint8_t const> data; // one complete Brotli stream
    std::size_t decompressed_size;
};

// Extra script hashes of one HTML page, on top of the global ones.
struct PageHashes {
    std::string_view path;
    std::span<std::string_view const> hashes;
};

// Borrows constant data (the generated tables); copying it copies only the views.
// Entries and page hashes must be sorted by path, byte-wise, without duplicates.
class AssetTable {
public:
    AssetTable(std::span<AssetEntry const> entries, std::span<std::string_view const> script_hashes,
        std::span<PageHashes const> page_hashes);

    // Exact, case-sensitive lookup; a trailing '/' is part of the path and so a miss.
    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const;

    AssetEntry const* find(std::string_view path) const;
    std::span<AssetEntry const> entries() const { return m_entries; }

    // The global script hashes followed by the page's own list (empty when the page has none).
    std::vector<std::string> page_hashes(std::string_view path) const;

private:
    std::span<AssetEntry const> m_entries;
    std::span<std::string_view const> m_script_hashes;
    std::span<PageHashes const> m_page_hashes;
};

// Decompresses one whole Brotli stream whose decompressed size is known; nothing when the stream
// is damaged or its size differs.
std::optional<std::vector<std::uint8_t>> brotli_decompress(
    std::span<std::uint8_t const> compressed, std::size_t decompressed_size);

} // namespace velmora
