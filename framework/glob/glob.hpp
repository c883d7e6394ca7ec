#pragma once

// Glob patterns for window and webview labels.

#include "base/result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace orv::glob {

class GlobPattern {
public:
    // Case-sensitive: '*' and '**' match any run of characters, '?' one
    // character, '[...]' one of a set, '[!...]' one outside it.
    [[nodiscard]] bool matches(std::string_view label) const;
    [[nodiscard]] const std::string& text() const { return m_text; }

private:
    friend Result<GlobPattern> new_glob_pattern(std::string_view text);

    struct Token {
        enum class Kind : unsigned char { Literal, AnyOne, AnyRun, Set } kind;
        char32_t literal { 0 };
        bool negated { false };
        std::vector<std::pair<char32_t, char32_t>> ranges;
    };

    std::string m_text;
    std::vector<Token> m_tokens;
};

Result<GlobPattern> new_glob_pattern(std::string_view text);

} // namespace orv::glob
