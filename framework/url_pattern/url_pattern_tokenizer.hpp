#pragma once

// The tokenizer of the URL Pattern Standard.

#include "base/result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace orv::url::detail {

enum class TokenType : unsigned char {
    Open,
    Close,
    Regexp,
    Name,
    Char,
    EscapedChar,
    OtherModifier,
    Asterisk,
    End,
    InvalidChar,
};

enum class TokenizePolicy : unsigned char { Strict, Lenient };

struct Token {
    TokenType type;
    std::size_t index; // code point index of the token in the input
    std::u32string value;
};

Result<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy);

// Identifier code points of names (ID_Start, ID_Continue, '$', '_', ZWNJ, ZWJ).
bool is_valid_name_code_point(char32_t c, bool first);

} // namespace orv::url::detail
