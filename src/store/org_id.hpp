#pragma once

#include <string_view>

namespace orv::store {

// True when the identifier can only name one folder directly inside the
// store root on every platform: not empty, not "." or "..", no backslash,
// slash, colon or NUL, no final dot or space (Windows drops them, so two
// identifiers would share a folder), and not a reserved Windows device name
// (CON, PRN, AUX, NUL, COM1-9, LPT1-9), in any case, with or without an
// extension.
[[nodiscard]] bool is_safe_org_id(std::string_view org_id);

} // namespace orv::store
