#pragma once

// UTF-8 decoding and encoding for the parsers of this area.

#include <string>
#include <string_view>

namespace orv::url::detail {

// Invalid sequences become U+FFFD, as the Encoding Standard's UTF-8 decode does.
std::u32string utf8_decode(std::string_view bytes);
void utf8_append(std::string& out, char32_t cp);
std::string utf8_encode(std::u32string_view cps);

inline bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_alphanumeric(char32_t c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
inline bool is_ascii_hex_digit(char32_t c)
{
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline char32_t ascii_lower(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

} // namespace orv::url::detail
