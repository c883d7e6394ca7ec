#pragma once

// One compiled component of a URL pattern.

#include "base/result.hpp"
#include "framework/url/regex.hpp"
#include "framework/url/url_pattern_parser.hpp"

#include <string>
#include <vector>

namespace orv::url::detail {

struct CompiledComponent {
    std::string pattern;
    Regex regex;
    std::vector<std::string> names;
    bool has_regexp_groups { false };
    // "*" matches every string that a URL component can hold, so matching
    // needs no engine run (groups still come from the engine).
    bool matches_everything { false };
};

Result<CompiledComponent> compile_component(std::string_view input, const EncodingCallback& encode,
    const PatternOptions& options);

// "protocol component matches a special scheme".
bool matches_special_scheme(const CompiledComponent& protocol);

} // namespace orv::url::detail
