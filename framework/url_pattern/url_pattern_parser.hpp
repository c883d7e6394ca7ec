#pragma once

// The pattern parser of the URL Pattern Standard: a pattern string becomes a
// part list, and a part list becomes a regular expression with its group
// names and a normalised pattern string.

#include "base/result.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::url::detail {

enum class PartType : unsigned char { FixedText, Regexp, SegmentWildcard, FullWildcard };
enum class PartModifier : unsigned char { None, Optional, ZeroOrMore, OneOrMore };

struct Part {
    PartType type;
    std::string value;
    PartModifier modifier;
    std::string name;
    std::string prefix;
    std::string suffix;
};

struct PatternOptions {
    std::string delimiter; // one code point or empty
    std::string prefix; // one code point or empty
    bool ignore_case { false };
};

PatternOptions default_options();
PatternOptions hostname_options();
PatternOptions pathname_options();

using EncodingCallback = std::function<Result<std::string>(std::string_view)>;

Result<std::vector<Part>> parse_pattern_string(std::string_view input, const PatternOptions& options,
    const EncodingCallback& encode);

struct RegexAndNames {
    std::string regex;
    std::vector<std::string> names;
};
RegexAndNames generate_regex_and_names(const std::vector<Part>& parts, const PatternOptions& options);
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options);

std::string escape_pattern_string(std::string_view input);
std::string escape_regexp_string(std::string_view input);

} // namespace orv::url::detail
