#include "framework/url_pattern/url_pattern_tokenizer.hpp"

#include "framework/regex/regex.hpp"
#include "base/ascii.hpp"
#include "base/utf8.hpp"

namespace orv::url::detail {

namespace {

// Unicode's identifier properties, through the regular-expression engine's
// property tables.
bool matches_property(const char* source, char32_t c)
{
    std::string s;
    utf8_append(s, c);
    thread_local const auto id_start = regex::Regex::compile("^[\\p{L}\\p{Nl}\\u{1885}\\u{1886}\\u{2118}\\u{212e}\\u{309b}\\u{309c}]$", false);
    thread_local const auto id_continue = regex::Regex::compile(
        "^[\\p{L}\\p{Nl}\\p{Mn}\\p{Mc}\\p{Nd}\\p{Pc}\\u{1885}\\u{1886}\\u{2118}\\u{212e}\\u{309b}\\u{309c}"
        "\\u{b7}\\u{387}\\u{1369}-\\u{1371}\\u{19da}]$",
        false);
    const auto& regex = source[0] == 's' ? id_start : id_continue;
    return regex && regex->matches(s);
}

class Tokenizer {
public:
    Tokenizer(std::u32string_view input, TokenizePolicy policy)
        : m_input(input)
        , m_policy(policy)
    {
    }

    Result<std::vector<Token>> run();

private:
    void seek_next()
    {
        m_code_point = m_input[m_next_index];
        ++m_next_index;
    }
    void add(TokenType type, std::size_t next_position, std::size_t value_position, std::size_t value_length)
    {
        m_tokens.push_back({ type, m_index, std::u32string(m_input.substr(value_position, value_length)) });
        m_index = next_position;
    }
    void add_default_length(TokenType type, std::size_t next_position, std::size_t value_position)
    {
        add(type, next_position, value_position, next_position - value_position);
    }
    void add_default(TokenType type) { add_default_length(type, m_next_index, m_index); }
    bool error(std::size_t next_position, std::size_t value_position)
    {
        if (m_policy == TokenizePolicy::Strict)
            return false;
        add_default_length(TokenType::InvalidChar, next_position, value_position);
        return true;
    }
    bool name();
    bool regexp();

    std::u32string_view m_input;
    TokenizePolicy m_policy;
    std::vector<Token> m_tokens;
    std::size_t m_index { 0 };
    std::size_t m_next_index { 0 };
    char32_t m_code_point { 0 };
    std::string m_error;
};

bool Tokenizer::name()
{
    std::size_t name_position = m_next_index;
    const std::size_t name_start = name_position;
    while (name_position < m_input.size()) {
        m_next_index = name_position;
        seek_next();
        if (!is_valid_name_code_point(m_code_point, name_position == name_start))
            break;
        name_position = m_next_index;
    }
    if (name_position <= name_start) {
        m_error = "missing name after ':'";
        return error(name_start, m_index);
    }
    add(TokenType::Name, name_position, name_start, name_position - name_start);
    return true;
}

bool Tokenizer::regexp()
{
    std::size_t depth = 1;
    std::size_t regexp_position = m_next_index;
    const std::size_t regexp_start = regexp_position;
    bool failed = false;
    while (regexp_position < m_input.size()) {
        m_next_index = regexp_position;
        seek_next();
        if (m_code_point >= 0x80) {
            m_error = "non-ASCII code point in a regular expression group";
            failed = true;
            break;
        }
        if (regexp_position == regexp_start && m_code_point == '?') {
            m_error = "regular expression group starts with '?'";
            failed = true;
            break;
        }
        if (m_code_point == '\\') {
            if (regexp_position == m_input.size() - 1) {
                m_error = "'\\' at the end of a regular expression group";
                failed = true;
                break;
            }
            seek_next();
            if (m_code_point >= 0x80) {
                m_error = "non-ASCII code point in a regular expression group";
                failed = true;
                break;
            }
            regexp_position = m_next_index;
            continue;
        }
        if (m_code_point == ')') {
            --depth;
            if (depth == 0) {
                regexp_position = m_next_index;
                break;
            }
        } else if (m_code_point == '(') {
            ++depth;
            if (regexp_position == m_input.size() - 1) {
                m_error = "unterminated regular expression group";
                failed = true;
                break;
            }
            const std::size_t temporary = m_next_index;
            seek_next();
            if (m_code_point != '?') {
                m_error = "capturing group inside a regular expression group";
                failed = true;
                break;
            }
            m_next_index = temporary;
        }
        regexp_position = m_next_index;
    }
    if (failed)
        return error(regexp_start, m_index);
    if (depth != 0) {
        m_error = "unterminated regular expression group";
        return error(regexp_start, m_index);
    }
    const std::size_t length = regexp_position - regexp_start - 1;
    if (length == 0) {
        m_error = "empty regular expression group";
        return error(regexp_start, m_index);
    }
    add(TokenType::Regexp, regexp_position, regexp_start, length);
    return true;
}

Result<std::vector<Token>> Tokenizer::run()
{
    while (m_index < m_input.size()) {
        m_next_index = m_index;
        seek_next();
        bool ok = true;
        switch (m_code_point) {
        case '*':
            add_default(TokenType::Asterisk);
            break;
        case '+':
        case '?':
            add_default(TokenType::OtherModifier);
            break;
        case '\\': {
            if (m_index == m_input.size() - 1) {
                m_error = "'\\' at the end of the pattern";
                ok = error(m_next_index, m_index);
                break;
            }
            const std::size_t escaped_index = m_next_index;
            seek_next();
            add(TokenType::EscapedChar, m_next_index, escaped_index, m_next_index - escaped_index);
            break;
        }
        case '{':
            add_default(TokenType::Open);
            break;
        case '}':
            add_default(TokenType::Close);
            break;
        case ':':
            ok = name();
            break;
        case '(':
            ok = regexp();
            break;
        default:
            add_default(TokenType::Char);
            break;
        }
        if (!ok)
            return make_error("invalid pattern: " + m_error);
    }
    add_default_length(TokenType::End, m_index, m_index);
    return std::move(m_tokens);
}

} // namespace

bool is_valid_name_code_point(char32_t c, bool first)
{
    if (c < 0x80) {
        if (is_ascii_alpha(c) || c == '$' || c == '_')
            return true;
        return !first && is_ascii_digit(c);
    }
    if (!first && (c == 0x200C || c == 0x200D))
        return true;
    return matches_property(first ? "start" : "continue", c);
}

Result<std::vector<Token>> tokenize(std::u32string_view input, TokenizePolicy policy)
{
    return Tokenizer(input, policy).run();
}

} // namespace orv::url::detail
