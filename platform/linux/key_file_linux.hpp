#pragma once

#include "platform/path.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace orv::platform::linux_detail {

// The per-user snapshot keys live outside the store's own folder, so that
// copying or sharing the store never carries them along:
// <data home>/orvinel-keys/, the folder 0700 and each key file 0600, all
// owned by the user, each file 32 raw bytes.
//
// Every key is kept under its identifier, "<32 hex digits>.key", so that a
// key restored from a backup sits beside a newer one and the snapshots of
// both open. "current.key" is the key that new snapshots are made with (a
// copy of its identifier's file). The first release kept one key,
// "snapshot.key": it is still read, and is the current key while there is
// no "current.key".
inline constexpr char KEY_FOLDER_NAME[] = "orvinel-keys";
inline constexpr char CURRENT_KEY_FILE_NAME[] = "current.key";
inline constexpr char FIRST_RELEASE_KEY_FILE_NAME[] = "snapshot.key";
inline constexpr std::size_t KEY_SIZE = 32;
inline constexpr std::size_t KEY_ID_SIZE = 16;

using KeyId = std::array<std::uint8_t, KEY_ID_SIZE>;

// Wipes itself when it goes away.
struct SnapshotKey {
    std::array<std::uint8_t, KEY_SIZE> bytes {};

    SnapshotKey() = default;
    SnapshotKey(const SnapshotKey&) = delete;
    SnapshotKey& operator=(const SnapshotKey&) = delete;
    SnapshotKey(SnapshotKey&& other) noexcept;
    SnapshotKey& operator=(SnapshotKey&&) = delete;
    ~SnapshotKey();

    // Keyed BLAKE2b-128 of a fixed text: names the key without giving it away.
    [[nodiscard]] KeyId id() const;
};

[[nodiscard]] std::string key_id_text(const KeyId& id);

// The folder that holds the keys, for the current user's data home.
[[nodiscard]] std::optional<NativePath> key_folder_path();

// The key that new snapshots are made with, made (with its folder) when the
// folder holds no current key yet. Nothing when it cannot be had: no data
// home, a folder or file with group or other permissions or another owner, a
// key file of the wrong size, or a failure to make one; the cause goes to
// the log.
[[nodiscard]] std::optional<SnapshotKey> current_key_or_new();

// The kept key with this identifier; never makes a key or a folder. Refused
// and missing keys go to the log.
[[nodiscard]] std::optional<SnapshotKey> kept_key(const KeyId& id);

struct KeptKeyLookup {
    std::optional<SnapshotKey> key;
    // Set when no key was found because a system call failed (an I/O
    // error, access refused): whether the key is kept is then not known.
    // 0 when every place was looked at and held no usable key of that id.
    int failure { 0 };
};

// kept_key, telling a key that is not there from one that could not be
// looked for; `quiet` leaves a missing key out of the log.
[[nodiscard]] KeptKeyLookup look_up_kept_key(const KeyId& id, bool quiet);

} // namespace orv::platform::linux_detail
