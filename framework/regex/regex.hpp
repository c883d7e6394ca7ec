#pragma once

// Regular expressions with ECMAScript syntax (the 'v' flag, as URL patterns
// compile them), run by PCRE2: the pattern is checked against the ECMAScript
// grammar and rewritten where the two engines differ in meaning.

#include "base/result.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::regex {

// Rewrites an ECMAScript pattern (v flag) into PCRE2 syntax with the same
// meaning, or says why it cannot: a syntax error, or a feature PCRE2 lacks.
Result<std::string> translate_ecmascript_regex(std::string_view source);

class Regex {
public:
    static Result<Regex> compile(std::string_view ecmascript_source, bool ignore_case);

    [[nodiscard]] bool matches(std::string_view subject) const;
    // Fills one entry per capture group; a group that took no part is nullopt.
    [[nodiscard]] bool match(std::string_view subject, std::vector<std::optional<std::string>>& groups) const;
    [[nodiscard]] std::size_t group_count() const { return m_groups; }

private:
    struct Code;
    std::shared_ptr<const Code> m_code;
    std::size_t m_groups { 0 };
};

} // namespace orv::regex
