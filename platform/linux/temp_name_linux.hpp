#pragma once

#include <string>

namespace orv::platform::linux_detail {

// A name for a temporary file that no other process picks: `stem`, a dot and
// 16 random hexadecimal digits, then ".tmp". Empty when no randomness is
// available.
[[nodiscard]] std::string random_temp_name(const std::string& stem);

} // namespace orv::platform::linux_detail
