#pragma once

#include "platform/path.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace orv::platform::linux_detail {

// The per-user snapshot key lives outside the store's own folder, so that
// copying or sharing the store never carries the key along:
// <data home>/orvinel-keys/snapshot.key, the folder 0700 and the file 0600,
// both owned by the user.
inline constexpr char KEY_FOLDER_NAME[] = "orvinel-keys";
inline constexpr char KEY_FILE_NAME[] = "snapshot.key";
inline constexpr std::size_t KEY_SIZE = 32;

// Wipes itself when it goes away.
struct SnapshotKey {
    std::array<std::uint8_t, KEY_SIZE> bytes {};

    SnapshotKey() = default;
    SnapshotKey(const SnapshotKey&) = delete;
    SnapshotKey& operator=(const SnapshotKey&) = delete;
    SnapshotKey(SnapshotKey&& other) noexcept;
    SnapshotKey& operator=(SnapshotKey&&) = delete;
    ~SnapshotKey();
};

enum class KeyAccess {
    // Unprotecting: a missing key is a failure, never a reason to make one.
    ExistingOnly,
    // Protecting: make the key when no key file exists yet.
    CreateWhenMissing,
};

// The folder that holds the key, for the current user's data home.
[[nodiscard]] std::optional<NativePath> key_folder_path();

// Nothing when the key cannot be had: no data home, a folder or file with
// group or other permissions or another owner, a key file of the wrong size,
// or (for ExistingOnly) no key at all.
[[nodiscard]] std::optional<SnapshotKey> load_snapshot_key(KeyAccess access);

} // namespace orv::platform::linux_detail
