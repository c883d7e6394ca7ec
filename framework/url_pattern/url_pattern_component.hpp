#pragma once

// One compiled component of a URL pattern.

#include "base/result.hpp"
#include "framework/regex/regex.hpp"
#include "framework/url_pattern/url_pattern_parser.hpp"

#include <optional>
#include <string>
#include <vector>

namespace orv::url::detail {

struct CompiledComponent {
    // Two shapes need no regular-expression engine: fixed text only (the
    // expression is that text, escaped, between anchors) and a lone "*"
    // (".*" matches every string a canonical URL component can hold, as
    // none holds a line terminator). Their expressions always compile.
    enum class Shape : unsigned char { Regex, Literal, Everything };

    std::string pattern;
    Shape shape { Shape::Regex };
    std::string literal;
    std::optional<regex::Regex> regex;
    std::vector<std::string> names;
    bool has_regexp_groups { false };

    [[nodiscard]] bool matches(std::string_view input) const;
    // Group values in the order of names; false when the input does not match.
    [[nodiscard]] bool match(std::string_view input, std::vector<std::optional<std::string>>& groups) const;
};

Result<CompiledComponent> compile_component(std::string_view input, const EncodingCallback& encode,
    const PatternOptions& options);

// "protocol component matches a special scheme".
bool matches_special_scheme(const CompiledComponent& protocol);

} // namespace orv::url::detail
