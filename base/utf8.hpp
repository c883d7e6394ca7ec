#pragma once

#include <string>
#include <string_view>

namespace orv {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// The bytes as valid UTF-8: every maximal ill-formed subsequence becomes one
// U+FFFD, the way the Unicode standard recommends for replacement.
[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

} // namespace orv
