#pragma once

#include "base/result.hpp"

#include <optional>
#include <span>

namespace orv::platform {

// Data protection bound to the current user, with no secret of the program's
// own. Windows: CryptProtectData / CryptUnprotectData with
// CRYPTPROTECT_UI_FORBIDDEN. Linux: a random per-user key kept in a private
// folder of the user's data home, and authenticated encryption.
//
// Both give nothing on any failure; the caller turns that into its own fixed
// text. Blobs stay below 4 GiB (the Windows calls count bytes in 32 bits):
// an input that would need a larger one is refused, never processed in part.

// `prefix` followed by the protected blob of `plain`, in one buffer.
[[nodiscard]] std::optional<Bytes> protect_for_current_user(
    std::span<const std::uint8_t> prefix, std::span<const std::uint8_t> plain);

// The plain bytes of a blob that protect_for_current_user made for this user.
// Never creates a key: without one, every blob fails.
[[nodiscard]] std::optional<Bytes> unprotect_for_current_user(std::span<const std::uint8_t> blob);

} // namespace orv::platform
