#pragma once

#include "platform/io_error.hpp"
#include "platform/path.hpp"

#include <cstdint>
#include <span>

namespace orv::platform {

// Called before a file that may hold `prefix` followed by a blob of
// protect_for_current_user is replaced by `replacement` (a file of the same
// form). When it does, and none of the keys kept for this user can open the
// blob (a blob of the replacement's key is known to open) (its key is lost, maybe only until a
// backup is restored), the file is given a second name in its folder that
// says what it is, so that replacing the original name keeps its content:
// Linux: "<name>.needs-key-<key identifier>", with "-2", "-3"... when that
// is taken by another file. Anything else (no file, another content, a blob
// that a kept key opens) is left alone, and so is every file on Windows,
// whose data protection keeps its keys itself. Only the blob's head is read.
// A key file that is there but refused (not private, the wrong size) counts
// as lost. When the file or the key cannot be looked at (an I/O error), or
// the second name cannot be made, the call fails with the system's error,
// so that the caller does not replace what it could not judge.
[[nodiscard]] IoResult<void> keep_if_no_key_opens(
    const NativePath& path, std::span<const std::uint8_t> prefix, std::span<const std::uint8_t> replacement);

} // namespace orv::platform
