#pragma once

#include "base/result.hpp"

#include <span>
#include <string>
#include <string_view>

namespace orv::store {

// Snapshots cross the command bridge as base64 text: the standard alphabet,
// "=" padding, no line breaks.
[[nodiscard]] std::string encode_base64(std::span<const std::uint8_t> bytes);

// The same text with `mark` before and after it: "\"" gives it as a JSON
// string, which base64 text is without any escape.
[[nodiscard]] std::string encode_base64_between(std::span<const std::uint8_t> bytes, std::string_view mark);

// The text without the bytes that decoding ignores: tab, line feed, form
// feed, carriage return, space and "=" (vertical tab is not among them).
[[nodiscard]] std::string clean_base64_input(std::string_view text);

// Lenient decoding: the ignored bytes of clean_base64_input are skipped
// wherever they stand, pad bits are ignored and a final lone character gives
// one byte. Any other byte outside the alphabet fails with "Invalid base64".
[[nodiscard]] Result<Bytes> decode_base64(std::string_view text);

} // namespace orv::store
