#pragma once

#include "platform/io_error.hpp"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace orv::platform::windows_detail {

// Which file a name leads to: the volume and the file's index on it.
struct FileIdentity {
    DWORD volume { 0 };
    std::uint64_t index { 0 };

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

[[nodiscard]] std::optional<FileIdentity> identity_of(HANDLE file);

// Puts the complete, closed temporary file `temp` (whose identity is
// `temp_identity`) in the place of `target`: ReplaceFileW over an existing
// file, MoveFileExW with write-through where there is none. Another
// process that holds either file for a moment is waited out. When that
// fails, what is on disk decides what happens to `temp`
// (settle_failed_placement).
[[nodiscard]] IoResult<void> place_file(const std::wstring& temp, const FileIdentity& temp_identity, const std::wstring& target);

// After a failed placement (`error`) nothing may be lost, so this looks at
// `target` first:
// - it is `temp` itself: the placement got through after all; success;
// - it is another file (the earlier one, which ReplaceFileW leaves whole
//   when it fails before taking it away), or nothing was there before the
//   save: `temp` is removed and `error` given;
// - it is gone though a file was there (`target_was_file`): ReplaceFileW
//   took the earlier file away (ERROR_UNABLE_TO_MOVE_REPLACEMENT, or _2,
//   which leaves it under another name) and `temp` holds the only copy of
//   the snapshot, so it is moved into place; if that fails too, `temp` is
//   kept and `error` given;
// - it cannot be told which (any other failure to look): `temp` is kept.
[[nodiscard]] IoResult<void> settle_failed_placement(const std::wstring& temp, const FileIdentity& temp_identity,
    const std::wstring& target, bool target_was_file, DWORD error);

} // namespace orv::platform::windows_detail
