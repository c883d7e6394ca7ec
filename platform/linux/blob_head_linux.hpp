#pragma once

#include "platform/linux/key_file_linux.hpp"

#include <cstring>
#include <optional>
#include <span>

namespace orv::platform::linux_detail {

// The start of every blob: the layout version, then the identifier of the
// key that sealed it.
inline constexpr std::uint8_t BLOB_VERSION = 1;
inline constexpr std::size_t BLOB_HEAD_SIZE = 1 + KEY_ID_SIZE;

// The key identifier of a blob of this layout; nothing for a blob too short
// to hold one or of another version.
[[nodiscard]] inline std::optional<KeyId> blob_key_id(std::span<const std::uint8_t> blob)
{
    if (blob.size() < BLOB_HEAD_SIZE || blob[0] != BLOB_VERSION)
        return std::nullopt;
    KeyId id {};
    std::memcpy(id.data(), blob.data() + 1, id.size());
    return id;
}

} // namespace orv::platform::linux_detail
