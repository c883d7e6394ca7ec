#include "framework/assets/embedded_assets.hpp"

#include "framework/assets/brotli_decode.hpp"

#include <algorithm>

namespace orv::assets {
namespace {

template <class Record>
const Record* find_by_key(std::span<const Record> records, std::string_view key)
{
    auto it = std::lower_bound(records.begin(), records.end(), key,
        [](const Record& record, std::string_view k) { return record.key < k; });
    return it != records.end() && it->key == key ? &*it : nullptr;
}

} // namespace

const AssetEntry* AssetProvider::find(std::string_view key) const
{
    return find_by_key(m_table.assets, key);
}

bool AssetProvider::contains(std::string_view key) const
{
    return find(key) != nullptr;
}

std::optional<Bytes> AssetProvider::get(std::string_view key) const
{
    const AssetEntry* entry = find(key);
    if (!entry)
        return std::nullopt;
    // The build decodes every stored stream once before embedding it, so a
    // failure here means the table itself is damaged.
    auto bytes = brotli_decompress(entry->compressed);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

std::vector<CspHash> AssetProvider::hashes(std::string_view key) const
{
    std::vector<CspHash> out(m_table.global_hashes.begin(), m_table.global_hashes.end());
    if (const PageHashes* page = find_by_key(m_table.page_hashes, key))
        out.insert(out.end(), page->hashes.begin(), page->hashes.end());
    return out;
}

} // namespace orv::assets
