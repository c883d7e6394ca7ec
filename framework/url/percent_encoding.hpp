#pragma once

// Percent-encoding sets and percent-decoding of the URL Standard.

#include <string>
#include <string_view>

namespace orv::url::detail {

enum class EncodeSet : unsigned char {
    C0Control,
    Fragment,
    Query,
    SpecialQuery,
    Path,
    Userinfo,
    Component,
};

// Every code point above U+007E is in every set.
bool in_encode_set(char32_t c, EncodeSet set);
// UTF-8 percent-encodes one code point onto out.
void percent_encode_append(std::string& out, char32_t c, EncodeSet set);
std::string percent_encode(std::u32string_view input, EncodeSet set);
// Percent-decodes bytes; a '%' not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view input);

} // namespace orv::url::detail
