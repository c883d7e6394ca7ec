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

// The code points of the bytes; every maximal ill-formed subpart becomes one
// U+FFFD, as the Encoding Standard's UTF-8 decode does.
[[nodiscard]] std::u32string utf8_decode(std::string_view bytes);

// Appends the code point's UTF-8 form; a surrogate or a value above U+10FFFF
// is written as U+FFFD.
void utf8_append(std::string& out, char32_t code_point);

[[nodiscard]] std::string utf8_encode(std::u32string_view code_points);

// True when the bytes are well-formed UTF-8.
[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// The bytes as valid UTF-8: every maximal ill-formed subsequence becomes one
// U+FFFD, the way the Unicode standard recommends for replacement.
[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

} // namespace orv
