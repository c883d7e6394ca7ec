#include "framework/url_pattern/url_pattern_parser.hpp"

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "framework/url_pattern/url_pattern_tokenizer.hpp"

#include <optional>

namespace orv::url::detail {

namespace {

constexpr std::string_view FULL_WILDCARD = ".*";

std::string segment_wildcard_regexp(const PatternOptions& options)
{
    return "[^" + escape_regexp_string(options.delimiter) + "]+?";
}

std::string modifier_string(PartModifier m)
{
    switch (m) {
    case PartModifier::Optional:
        return "?";
    case PartModifier::ZeroOrMore:
        return "*";
    case PartModifier::OneOrMore:
        return "+";
    case PartModifier::None:
        break;
    }
    return {};
}

class PatternParser {
public:
    PatternParser(std::vector<Token> tokens, const PatternOptions& options, const EncodingCallback& encode)
        : m_tokens(std::move(tokens))
        , m_options(options)
        , m_encode(encode)
        , m_segment_wildcard(segment_wildcard_regexp(options))
    {
    }

    Result<std::vector<Part>> run();

private:
    const Token* try_consume(TokenType type)
    {
        if (m_index >= m_tokens.size() || m_tokens[m_index].type != type)
            return nullptr;
        return &m_tokens[m_index++];
    }
    const Token* try_consume_modifier()
    {
        if (const Token* t = try_consume(TokenType::OtherModifier))
            return t;
        return try_consume(TokenType::Asterisk);
    }
    const Token* try_consume_regexp_or_wildcard(const Token* name)
    {
        const Token* t = try_consume(TokenType::Regexp);
        if (!name && !t)
            t = try_consume(TokenType::Asterisk);
        return t;
    }
    std::string consume_text()
    {
        std::string result;
        for (;;) {
            const Token* t = try_consume(TokenType::Char);
            if (!t)
                t = try_consume(TokenType::EscapedChar);
            if (!t)
                return result;
            result += utf8_encode(t->value);
        }
    }
    Result<void> maybe_add_pending_fixed_value()
    {
        if (m_pending.empty())
            return {};
        auto encoded = m_encode(m_pending);
        if (!encoded)
            return make_error(encoded.error());
        m_pending.clear();
        m_parts.push_back({ PartType::FixedText, std::move(*encoded), PartModifier::None, {}, {}, {} });
        return {};
    }
    Result<void> add_part(std::string prefix, const Token* name, const Token* regexp_or_wildcard, std::string suffix,
        const Token* modifier_token);

    std::vector<Token> m_tokens;
    const PatternOptions& m_options;
    const EncodingCallback& m_encode;
    std::string m_segment_wildcard;
    std::vector<Part> m_parts;
    std::string m_pending;
    std::size_t m_index { 0 };
    std::size_t m_next_numeric_name { 0 };
};

Result<void> PatternParser::add_part(std::string prefix, const Token* name_token, const Token* regexp_or_wildcard,
    std::string suffix, const Token* modifier_token)
{
    PartModifier modifier = PartModifier::None;
    if (modifier_token) {
        if (modifier_token->value == U"?")
            modifier = PartModifier::Optional;
        else if (modifier_token->value == U"*")
            modifier = PartModifier::ZeroOrMore;
        else if (modifier_token->value == U"+")
            modifier = PartModifier::OneOrMore;
    }
    if (!name_token && !regexp_or_wildcard && modifier == PartModifier::None) {
        m_pending += prefix;
        return {};
    }
    auto pending = maybe_add_pending_fixed_value();
    if (!pending)
        return pending;
    if (!name_token && !regexp_or_wildcard) {
        if (prefix.empty())
            return {};
        auto encoded = m_encode(prefix);
        if (!encoded)
            return make_error(encoded.error());
        m_parts.push_back({ PartType::FixedText, std::move(*encoded), modifier, {}, {}, {} });
        return {};
    }
    std::string regexp_value;
    if (!regexp_or_wildcard)
        regexp_value = m_segment_wildcard;
    else if (regexp_or_wildcard->type == TokenType::Asterisk)
        regexp_value = FULL_WILDCARD;
    else
        regexp_value = utf8_encode(regexp_or_wildcard->value);
    PartType type = PartType::Regexp;
    if (regexp_value == m_segment_wildcard) {
        type = PartType::SegmentWildcard;
        regexp_value.clear();
    } else if (regexp_value == FULL_WILDCARD) {
        type = PartType::FullWildcard;
        regexp_value.clear();
    }
    std::string name;
    if (name_token)
        name = utf8_encode(name_token->value);
    else
        name = std::to_string(m_next_numeric_name++);
    for (const auto& part : m_parts) {
        if (part.type != PartType::FixedText && part.name == name)
            return make_error("invalid pattern: duplicate group name \"" + name + "\"");
    }
    auto encoded_prefix = m_encode(prefix);
    if (!encoded_prefix)
        return make_error(encoded_prefix.error());
    auto encoded_suffix = m_encode(suffix);
    if (!encoded_suffix)
        return make_error(encoded_suffix.error());
    m_parts.push_back({ type, std::move(regexp_value), modifier, std::move(name), std::move(*encoded_prefix),
        std::move(*encoded_suffix) });
    return {};
}

Result<std::vector<Part>> PatternParser::run()
{
    while (m_index < m_tokens.size()) {
        const Token* char_token = try_consume(TokenType::Char);
        const Token* name_token = try_consume(TokenType::Name);
        const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
        if (name_token || regexp_or_wildcard) {
            std::string prefix = char_token ? utf8_encode(char_token->value) : std::string();
            if (!prefix.empty() && prefix != m_options.prefix) {
                m_pending += prefix;
                prefix.clear();
            }
            auto pending = maybe_add_pending_fixed_value();
            if (!pending)
                return make_error(pending.error());
            const Token* modifier = try_consume_modifier();
            auto added = add_part(std::move(prefix), name_token, regexp_or_wildcard, {}, modifier);
            if (!added)
                return make_error(added.error());
            continue;
        }
        const Token* fixed = char_token;
        if (!fixed)
            fixed = try_consume(TokenType::EscapedChar);
        if (fixed) {
            m_pending += utf8_encode(fixed->value);
            continue;
        }
        if (try_consume(TokenType::Open)) {
            std::string prefix = consume_text();
            const Token* inner_name = try_consume(TokenType::Name);
            const Token* inner_regexp = try_consume_regexp_or_wildcard(inner_name);
            std::string suffix = consume_text();
            if (!try_consume(TokenType::Close))
                return make_error("invalid pattern: expected '}'");
            const Token* modifier = try_consume_modifier();
            auto added = add_part(std::move(prefix), inner_name, inner_regexp, std::move(suffix), modifier);
            if (!added)
                return make_error(added.error());
            continue;
        }
        auto pending = maybe_add_pending_fixed_value();
        if (!pending)
            return make_error(pending.error());
        if (!try_consume(TokenType::End))
            return make_error("invalid pattern: unexpected token");
    }
    return std::move(m_parts);
}

std::optional<char32_t> first_code_point(std::string_view s)
{
    if (s.empty())
        return std::nullopt;
    return utf8_decode(s).front();
}

std::optional<char32_t> last_code_point(std::string_view s)
{
    if (s.empty())
        return std::nullopt;
    return utf8_decode(s).back();
}

} // namespace

PatternOptions default_options() { return { "", "", false }; }
PatternOptions hostname_options() { return { ".", "", false }; }
PatternOptions pathname_options() { return { "/", "/", false }; }

std::string escape_pattern_string(std::string_view input)
{
    std::string out;
    for (char c : input) {
        if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos)
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string escape_regexp_string(std::string_view input)
{
    std::string out;
    for (char c : input) {
        if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos)
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

Result<std::vector<Part>> parse_pattern_string(std::string_view input, const PatternOptions& options,
    const EncodingCallback& encode)
{
    auto tokens = tokenize(utf8_decode(input), TokenizePolicy::Strict);
    if (!tokens)
        return make_error(tokens.error());
    return PatternParser(std::move(*tokens), options, encode).run();
}

RegexAndNames generate_regex_and_names(const std::vector<Part>& parts, const PatternOptions& options)
{
    RegexAndNames out { "^", {} };
    std::string& r = out.regex;
    for (const auto& part : parts) {
        if (part.type == PartType::FixedText) {
            if (part.modifier == PartModifier::None)
                r += escape_regexp_string(part.value);
            else
                r += "(?:" + escape_regexp_string(part.value) + ")" + modifier_string(part.modifier);
            continue;
        }
        out.names.push_back(part.name);
        std::string value = part.value;
        if (part.type == PartType::SegmentWildcard)
            value = segment_wildcard_regexp(options);
        else if (part.type == PartType::FullWildcard)
            value = FULL_WILDCARD;
        const std::string mod = modifier_string(part.modifier);
        const bool single = part.modifier == PartModifier::None || part.modifier == PartModifier::Optional;
        if (part.prefix.empty() && part.suffix.empty()) {
            if (single)
                r += "(" + value + ")" + mod;
            else
                r += "((?:" + value + ")" + mod + ")";
            continue;
        }
        const std::string prefix = escape_regexp_string(part.prefix), suffix = escape_regexp_string(part.suffix);
        if (single) {
            r += "(?:" + prefix + "(" + value + ")" + suffix + ")" + mod;
            continue;
        }
        r += "(?:" + prefix + "((?:" + value + ")(?:" + suffix + prefix + "(?:" + value + "))*)" + suffix + ")";
        if (part.modifier == PartModifier::ZeroOrMore)
            r += "?";
    }
    r += "$";
    return out;
}

std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options)
{
    std::string result;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const Part& part = parts[index];
        const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
        const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
        if (part.type == PartType::FixedText) {
            if (part.modifier == PartModifier::None)
                result += escape_pattern_string(part.value);
            else
            {
                result.push_back('{');
                result += escape_pattern_string(part.value);
                result.push_back('}');
                result += modifier_string(part.modifier);
            }
            continue;
        }
        const bool custom_name = !is_ascii_digit(static_cast<unsigned char>(part.name[0]));
        bool needs_grouping = !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
        if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard
            && part.modifier == PartModifier::None && next && next->prefix.empty() && next->suffix.empty()) {
            if (next->type == PartType::FixedText) {
                const auto first = first_code_point(next->value);
                needs_grouping = first && is_valid_name_code_point(*first, false);
            } else {
                needs_grouping = is_ascii_digit(static_cast<unsigned char>(next->name[0]));
            }
        }
        if (!needs_grouping && part.prefix.empty() && previous && previous->type == PartType::FixedText) {
            const auto last = last_code_point(previous->value);
            const auto prefix_cp = first_code_point(options.prefix);
            needs_grouping = last && prefix_cp && *last == *prefix_cp;
        }
        if (needs_grouping)
            result += "{";
        result += escape_pattern_string(part.prefix);
        if (custom_name)
            result += ":" + part.name;
        if (part.type == PartType::Regexp) {
            result += "(" + part.value + ")";
        } else if (part.type == PartType::SegmentWildcard && !custom_name) {
            result += "(" + segment_wildcard_regexp(options) + ")";
        } else if (part.type == PartType::FullWildcard) {
            if (!custom_name
                && (!previous || previous->type == PartType::FixedText || previous->modifier != PartModifier::None
                    || needs_grouping || !part.prefix.empty()))
                result += "*";
            else
                result += "(" + std::string(FULL_WILDCARD) + ")";
        }
        if (part.type == PartType::SegmentWildcard && custom_name && !part.suffix.empty()) {
            const auto first = first_code_point(part.suffix);
            if (first && is_valid_name_code_point(*first, false))
                result += "\\";
        }
        result += escape_pattern_string(part.suffix);
        if (needs_grouping)
            result += "}";
        result += modifier_string(part.modifier);
    }
    return result;
}

} // namespace orv::url::detail
