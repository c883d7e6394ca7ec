#pragma once

// Texts that are their own JSON string: between two quotes they need no
// escape, so they can be written or read without a JSON library. Large
// snapshots (base64 text of tens of MiB) take this path both ways.

#include <cstddef>
#include <string_view>

namespace orv {

// The number of bytes at the start of `text` that stand for themselves in a
// JSON string and in UTF-8: printable ASCII (and DEL) other than the quote
// and the backslash.
[[nodiscard]] std::size_t plain_ascii_run(std::string_view text);

// True when `text` needs no escape inside a JSON string: valid UTF-8 with no
// quote, backslash or control character.
[[nodiscard]] bool needs_no_json_escape(std::string_view text);

// True when `json` is a JSON string with nothing escaped in it, so that its
// value is exactly the bytes between the two quotes.
[[nodiscard]] bool is_plain_json_string(std::string_view json);

} // namespace orv
