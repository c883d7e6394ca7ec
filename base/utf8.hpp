#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

// What starts at one position of a byte string: a well-formed UTF-8 sequence
// of `length` bytes, or (not `well_formed`) the maximal ill-formed subpart of
// `length` bytes that counts as one U+FFFD.
struct Utf8Sequence {
    std::size_t length { 0 };
    bool well_formed { false };
};

// The sequence at `at`, which must be inside `bytes`. Well-formed excludes
// overlong forms, surrogates and anything above U+10FFFF.
[[nodiscard]] Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t at);

// The code point of a well-formed sequence of `utf8_sequence_at`.
[[nodiscard]] char32_t utf8_code_point(std::string_view sequence);

// True when the bytes are well-formed UTF-8.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// The bytes as valid UTF-8: every maximal ill-formed subsequence becomes one
// U+FFFD, the way the Unicode standard recommends for replacement.
[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

} // namespace orv
