#include "platform/asset_table.h"

#include <algorithm>
#include <brotli/decode.h>

namespace velmora {

namespace {

template<typename Record>
Record const* find_by_path(std::span<Record const> records, std::string_view path)
{
    auto it = std::lower_bound(records.begin(), records.end(), path,
        [](Record const& record, std::string_view key) { return record.path < key; });
    if (it == records.end() || it->path != path)
        return nullptr;
    return &*it;
}

} // namespace

AssetTable::AssetTable(std::span<AssetEntry const> entries, std::span<std::string_view const> script_hashes,
    std::span<PageHashes const> page_hashes)
    : m_entries(entries)
    , m_script_hashes(script_hashes)
    , m_page_hashes(page_hashes)
{ }

AssetEntry const* AssetTable::find(std::string_view path) const { return find_by_path(m_entries, path); }

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view path) const
{
    auto const* entry = find(path);
    if (!entry)
        return std::nullopt;
    return brotli_decompress(entry->data, entry->decompressed_size);
}

std::vector<std::string> AssetTable::page_hashes(std::string_view path) const
{
    std::vector<std::string> hashes(m_script_hashes.begin(), m_script_hashes.end());
    if (auto const* page = find_by_path(m_page_hashes, path))
        hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
    return hashes;
}

std::optional<std::vector<std::uint8_t>> brotli_decompress(
    std::span<std::uint8_t const> compressed, std::size_t decompressed_size)
{
    // One byte of slack tells a stream that would decode to more than announced from an exact fit.
    std::vector<std::uint8_t> out(decompressed_size + 1);
    std::size_t out_size = out.size();
    auto status = BrotliDecoderDecompress(compressed.size(), compressed.data(), &out_size, out.data());
    if (status != BROTLI_DECODER_RESULT_SUCCESS || out_size != decompressed_size)
        return std::nullopt;
    out.resize(out_size);
    return out;
}

} // namespace velmora
