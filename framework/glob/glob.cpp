#include "framework/glob/glob.hpp"

#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace orv::glob {

namespace {

bool set_contains(const std::vector<std::pair<char32_t, char32_t>>& ranges, char32_t c)
{
    for (const auto& [lo, hi] : ranges) {
        if (c >= lo && c <= hi)
            return true;
    }
    return false;
}

} // namespace

Result<GlobPattern> new_glob_pattern(std::string_view text)
{
    const std::u32string cps = utf8_decode(text);
    GlobPattern pattern;
    pattern.m_text = std::string(text);
    using Kind = GlobPattern::Token::Kind;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const char32_t c = cps[i];
        if (c == '*') {
            // A label holds no separators, so '**' matches what '*' does.
            if (pattern.m_tokens.empty() || pattern.m_tokens.back().kind != Kind::AnyRun)
                pattern.m_tokens.push_back({ Kind::AnyRun, 0, false, {} });
            continue;
        }
        if (c == '?') {
            pattern.m_tokens.push_back({ Kind::AnyOne, 0, false, {} });
            continue;
        }
        if (c != '[') {
            if (c == ']')
                return make_error("invalid glob pattern \"" + pattern.m_text + "\": ']' without '['");
            pattern.m_tokens.push_back({ Kind::Literal, c, false, {} });
            continue;
        }
        GlobPattern::Token set { Kind::Set, 0, false, {} };
        std::size_t j = i + 1;
        if (j < cps.size() && cps[j] == '!') {
            set.negated = true;
            ++j;
        }
        // A ']' right after the opening bracket is a member, not the end.
        bool first = true;
        for (; j < cps.size() && (cps[j] != ']' || first); ++j) {
            first = false;
            char32_t lo = cps[j], hi = cps[j];
            if (j + 2 < cps.size() && cps[j + 1] == '-' && cps[j + 2] != ']') {
                hi = cps[j + 2];
                j += 2;
                if (hi < lo)
                    return make_error("invalid glob pattern \"" + pattern.m_text + "\": range out of order");
            }
            set.ranges.emplace_back(lo, hi);
        }
        if (j >= cps.size())
            return make_error("invalid glob pattern \"" + pattern.m_text + "\": unterminated '['");
        pattern.m_tokens.push_back(std::move(set));
        i = j;
    }
    return pattern;
}

bool GlobPattern::matches(std::string_view label) const
{
    const std::u32string s = utf8_decode(label);
    // Greedy matching with one backtrack point: the last '*' seen.
    std::size_t t = 0, i = 0;
    std::size_t star_token = std::string::npos, star_input = 0;
    while (i < s.size()) {
        if (t < m_tokens.size()) {
            const Token& token = m_tokens[t];
            bool one = false;
            switch (token.kind) {
            case Token::Kind::AnyRun:
                star_token = t++;
                star_input = i;
                continue;
            case Token::Kind::AnyOne:
                one = true;
                break;
            case Token::Kind::Literal:
                one = token.literal == s[i];
                break;
            case Token::Kind::Set:
                one = set_contains(token.ranges, s[i]) != token.negated;
                break;
            }
            if (one) {
                ++t;
                ++i;
                continue;
            }
        }
        if (star_token == std::string::npos)
            return false;
        t = star_token + 1;
        i = ++star_input;
    }
    while (t < m_tokens.size() && m_tokens[t].kind == Token::Kind::AnyRun)
        ++t;
    return t == m_tokens.size();
}

} // namespace orv::glob
