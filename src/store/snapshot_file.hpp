#pragma once

#include "base/result.hpp"

#include <array>
#include <span>

namespace orv::store {

// The first bytes of every protected snapshot file; the data-protection blob
// follows directly, to the end of the file.
inline constexpr std::array<std::uint8_t, 7> SNAPSHOT_MAGIC = { 'O', 'V', 'E', 'N', 'C', '1', '\n' };

// Snapshots and blobs stay below 4 GiB: the Windows data-protection calls
// count bytes in 32 bits.
inline constexpr std::uint64_t PROTECTION_LIMIT = std::uint64_t { 1 } << 32;

// The largest snapshot file that can be unprotected: the magic and a blob
// just below PROTECTION_LIMIT. Anything larger is refused from its size.
inline constexpr std::uint64_t MAX_SNAPSHOT_FILE_SIZE = SNAPSHOT_MAGIC.size() + PROTECTION_LIMIT - 1;

// SNAPSHOT_MAGIC followed by the plain bytes protected for the current user.
[[nodiscard]] Result<Bytes> protect_snapshot(std::span<const std::uint8_t> plain);

// The plain bytes of a snapshot file's whole content: a protected file, or
// the older plain form whose first byte is "{", given back unchanged.
[[nodiscard]] Result<Bytes> unprotect_snapshot(std::span<const std::uint8_t> content);

} // namespace orv::store
