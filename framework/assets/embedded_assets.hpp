#pragma once

// The embedded asset table (fixed at build time, Brotli-compressed bytes and
// content-security-policy hashes) and the asset provider built on it.

#include "base/result.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orv::assets {

enum class CspHashKind { Script, Style };

struct CspHash {
    CspHashKind kind;
    std::string_view source; // "'sha256-<base64>'", ready for a policy
};

struct AssetEntry {
    std::string_view key; // "/index.html"
    std::span<const std::uint8_t> compressed;
};

struct PageHashes {
    std::string_view key;
    std::span<const CspHash> hashes;
};

// Both spans of keyed records are sorted by key (byte order), unique.
struct EmbeddedAssetTable {
    std::span<const AssetEntry> assets;
    std::span<const CspHash> global_hashes;
    std::span<const PageHashes> page_hashes;
};

// Refers to the static table without copying it.
class AssetProvider {
public:
    explicit AssetProvider(EmbeddedAssetTable table)
        : m_table(table)
    {
    }

    // The stored bytes decompressed; nothing when the key is not stored.
    [[nodiscard]] std::optional<Bytes> get(std::string_view key) const;
    // Global hashes, then those stored under the key.
    [[nodiscard]] std::vector<CspHash> hashes(std::string_view key) const;
    // Called once when the event loop is ready; nothing to do for this table.
    void setup() const { }
    // Every stored key with its stored (compressed) bytes.
    [[nodiscard]] std::span<const AssetEntry> iterate() const { return m_table.assets; }

    [[nodiscard]] bool contains(std::string_view key) const;

private:
    [[nodiscard]] const AssetEntry* find(std::string_view key) const;

    EmbeddedAssetTable m_table;
};

} // namespace orv::assets
