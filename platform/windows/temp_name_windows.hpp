#pragma once

#include <string>

namespace orv::platform::windows_detail {

// A name for a temporary file that no other process picks: `stem`, a dot and
// 16 random hexadecimal digits, then ".tmp". Empty when no randomness is
// available.
[[nodiscard]] std::wstring random_temp_name(const std::wstring& stem);

} // namespace orv::platform::windows_detail
