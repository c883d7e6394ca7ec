// ECMAScript (v flag) to PCRE2. The grammar is checked as ECMAScript defines
// it, so that a pattern script would refuse is refused here too, and the
// constructs whose meaning differs between the engines are rewritten:
// '.', '\s', '\v', '\u' escapes, and the set operations and nested classes
// of the v flag, which PCRE2 10.42 lacks and which become lookaheads.

#include "framework/regex/regex.hpp"

#include "base/ascii.hpp"
#include "base/utf8.hpp"

#include <cstdio>
#include <vector>

namespace orv::regex {

namespace {

constexpr std::string_view JS_WHITESPACE
    = "\\t\\n\\x{0b}\\f\\r \\x{a0}\\x{1680}\\x{2000}-\\x{200a}\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}";

std::string hex_escape(char32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\x{%x}", static_cast<unsigned>(c));
    return buf;
}

std::string bracketed(std::string_view item)
{
    std::string out(1, '[');
    out += item;
    out.push_back(']');
    return out;
}

bool is_syntax_character(char32_t c)
{
    switch (c) {
    case '^':
    case '$':
    case '\\':
    case '.':
    case '*':
    case '+':
    case '?':
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '|':
    case '/':
        return true;
    default:
        return false;
    }
}

bool is_class_set_syntax_character(char32_t c)
{
    switch (c) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '-':
    case '\\':
    case '|':
        return true;
    default:
        return false;
    }
}

bool is_class_set_reserved_double_punctuator(char32_t c)
{
    return std::u32string_view(U"&!#$%*+,.:;<=>?@^`~").find(c) != std::u32string_view::npos;
}

bool is_class_set_reserved_punctuator(char32_t c)
{
    return std::u32string_view(U"&-!#%,:;<=>@`~").find(c) != std::u32string_view::npos;
}

class Translator {
public:
    explicit Translator(std::u32string_view source)
        : m_s(source)
    {
    }

    Result<std::string> run()
    {
        count_groups();
        if (!disjunction(false))
            return make_error(m_error);
        if (m_i != m_s.size())
            return make_error(m_s[m_i] == ')' ? "unmatched ')'" : "unexpected '" + utf8_encode(m_s.substr(m_i, 1)) + "'");
        return m_out;
    }

private:
    bool fail(std::string why)
    {
        if (m_error.empty())
            m_error = std::move(why);
        return false;
    }
    [[nodiscard]] bool at_end() const { return m_i >= m_s.size(); }
    [[nodiscard]] char32_t peek(std::size_t ahead = 0) const
    {
        return m_i + ahead < m_s.size() ? m_s[m_i + ahead] : 0xFFFFFFFF;
    }

    // Capturing groups, so that decimal escapes can be told from octal ones.
    void count_groups()
    {
        bool in_class = false;
        for (std::size_t i = 0; i < m_s.size(); ++i) {
            const char32_t c = m_s[i];
            if (c == '\\') {
                ++i;
            } else if (c == '[') {
                in_class = true;
            } else if (c == ']') {
                in_class = false;
            } else if (c == '(' && !in_class) {
                if (i + 1 < m_s.size() && m_s[i + 1] == '?') {
                    if (i + 2 < m_s.size() && m_s[i + 2] == '<' && i + 3 < m_s.size() && m_s[i + 3] != '=' && m_s[i + 3] != '!')
                        ++m_group_count;
                } else {
                    ++m_group_count;
                }
            }
        }
    }

    // Nesting is bounded so that a hostile pattern cannot exhaust the stack;
    // PCRE2's own limit on parentheses is lower still.
    static constexpr std::size_t MAX_DEPTH = 200;

    bool disjunction(bool in_group)
    {
        if (++m_depth > MAX_DEPTH)
            return fail("groups nested too deeply");
        struct Leave {
            std::size_t& depth;
            ~Leave() { --depth; }
        } leave { m_depth };
        for (;;) {
            if (!alternative())
                return false;
            if (at_end())
                return true;
            if (peek() == '|') {
                ++m_alternatives;
                m_out.push_back('|');
                ++m_i;
                continue;
            }
            if (peek() == ')' && in_group)
                return true;
            if (peek() == ')')
                return true;
            return fail("unexpected '" + utf8_encode(m_s.substr(m_i, 1)) + "'");
        }
    }

    bool alternative()
    {
        std::size_t terms = 0;
        while (!at_end() && peek() != '|' && peek() != ')') {
            if (!term())
                return false;
            ++terms;
        }
        m_alternative_terms = terms;
        return true;
    }

    bool term()
    {
        const char32_t c = peek();
        if (c == '^' || c == '$') {
            m_out.push_back(static_cast<char>(c));
            ++m_i;
            return true;
        }
        if (c == '\\' && (peek(1) == 'b' || peek(1) == 'B')) {
            m_out += c == '\\' && peek(1) == 'b' ? "\\b" : "\\B";
            m_i += 2;
            return true;
        }
        if (c == '(' && peek(1) == '?' && (peek(2) == '=' || peek(2) == '!')) {
            m_out += peek(2) == '=' ? "(?=" : "(?!";
            m_i += 3;
            if (!disjunction(true))
                return false;
            if (peek() != ')')
                return fail("unterminated group");
            m_out.push_back(')');
            ++m_i;
            // Lookaheads may take quantifiers only without the u or v flag.
            return true;
        }
        if (c == '(' && peek(1) == '?' && peek(2) == '<' && (peek(3) == '=' || peek(3) == '!')) {
            m_out += peek(3) == '=' ? "(?<=" : "(?<!";
            m_i += 4;
            if (!disjunction(true))
                return false;
            if (peek() != ')')
                return fail("unterminated group");
            m_out.push_back(')');
            ++m_i;
            return true;
        }
        const bool group = peek() == '(';
        if (!atom())
            return false;
        m_star_at = std::string::npos;
        const bool ok = quantifier();
        if (group)
            m_star_at = std::string::npos;
        return ok;
    }

    bool parse_number(std::size_t& value)
    {
        if (!is_ascii_digit(peek()))
            return false;
        value = 0;
        while (is_ascii_digit(peek())) {
            value = value * 10 + (peek() - '0');
            if (value > 1000000000)
                value = 1000000000;
            ++m_i;
        }
        return true;
    }

    bool quantifier()
    {
        const char32_t c = peek();
        if (c == '*' || c == '+' || c == '?') {
            if (c == '*')
                m_star_at = m_out.size();
            m_out.push_back(static_cast<char>(c));
            ++m_i;
        } else if (c == '{') {
            const std::size_t start = m_i;
            ++m_i;
            std::size_t lo = 0, hi = 0;
            if (!parse_number(lo))
                return fail("lone '{'");
            bool has_hi = true;
            hi = lo;
            if (peek() == ',') {
                ++m_i;
                has_hi = parse_number(hi);
            }
            if (peek() != '}')
                return fail("lone '{'");
            ++m_i;
            if (has_hi && hi < lo)
                return fail("numbers out of order in {} quantifier");
            if (lo > 65535 || (has_hi && hi > 65535))
                return fail("quantifier too large for the engine");
            m_out += utf8_encode(m_s.substr(start, m_i - start));
        } else {
            return true;
        }
        if (peek() == '?') {
            m_out.push_back('?');
            ++m_i;
        }
        const char32_t next = peek();
        if (next == '*' || next == '+' || next == '?' || next == '{')
            return fail("nothing to repeat");
        return true;
    }

    bool group_name(std::string& name)
    {
        // After "(?<" or "\k<": an identifier up to '>'.
        name.clear();
        while (!at_end() && peek() != '>') {
            const char32_t c = peek();
            const bool ok = is_ascii_alpha(c) || c == '_' || c == '$' || c >= 0x80 || (is_ascii_digit(c) && !name.empty());
            if (!ok)
                return fail("invalid group name");
            utf8_append(name, c);
            ++m_i;
        }
        if (at_end() || name.empty())
            return fail("invalid group name");
        ++m_i;
        return true;
    }

    bool atom()
    {
        const char32_t c = peek();
        switch (c) {
        case '.':
            m_out += "[^\\n\\r\\x{2028}\\x{2029}]";
            ++m_i;
            return true;
        case '(': {
            ++m_i;
            if (peek() == '?') {
                if (peek(1) == ':') {
                    m_out += "(?:";
                    m_i += 2;
                } else if (peek(1) == '<') {
                    m_i += 2;
                    std::string name;
                    if (!group_name(name))
                        return false;
                    // Duplicate names, even in separate alternatives, are
                    // refused, as script engines before ES2025 refuse them.
                    for (const auto& seen : m_names) {
                        if (seen == name)
                            return fail("duplicate group name " + name);
                    }
                    m_names.push_back(name);
                    m_out += "(?<" + name + ">";
                } else {
                    return fail("invalid group");
                }
            } else {
                m_out.push_back('(');
            }
            const std::size_t alternatives_before = m_alternatives;
            m_alternatives = 0;
            if (!disjunction(true))
                return false;
            if (peek() != ')')
                return fail("unterminated group");
            // ECMAScript rejects an iteration of a quantified group that
            // matches the empty string, leaving the group undefined; PCRE2
            // keeps the empty capture. For a body of one starred code point
            // the two agree once the star becomes a plus: (a*)? is (a+)?.
            const bool one_starred_term = m_alternatives == 0 && m_alternative_terms == 1 && m_star_at != std::string::npos
                && m_star_at + 1 == m_out.size();
            const bool optional_next = peek(1) == '?' || peek(1) == '*';
            if (one_starred_term && optional_next)
                m_out[m_star_at] = '+';
            m_alternatives = alternatives_before;
            m_out.push_back(')');
            ++m_i;
            return true;
        }
        case '[':
            return character_class();
        case '\\':
            return atom_escape();
        case '*':
        case '+':
        case '?':
            return fail("nothing to repeat");
        case '{':
            return fail("lone '{'");
        case '}':
            return fail("lone '}'");
        case ']':
            return fail("lone ']'");
        default:
            literal(c);
            ++m_i;
            return true;
        }
    }

    void literal(char32_t c)
    {
        if (c < 0x80 && !is_ascii_alphanumeric(c) && c != '_' && c != ' ')
            m_out += hex_escape(c);
        else
            utf8_append(m_out, c);
    }

    // Reads \u, \x and \c escapes after the backslash and letter; -1 on error.
    bool code_point_escape(char32_t letter, char32_t& value)
    {
        auto hex_digits = [&](int count, char32_t& v) {
            v = 0;
            for (int k = 0; k < count; ++k) {
                if (!is_ascii_hex_digit(peek()))
                    return false;
                const char32_t d = peek();
                v = v * 16 + (is_ascii_digit(d) ? d - '0' : ascii_lower(d) - 'a' + 10);
                ++m_i;
            }
            return true;
        };
        if (letter == 'x')
            return hex_digits(2, value) || fail("invalid \\x escape");
        if (letter == 'u') {
            if (peek() == '{') {
                ++m_i;
                value = 0;
                int n = 0;
                while (is_ascii_hex_digit(peek())) {
                    const char32_t d = peek();
                    value = value * 16 + (is_ascii_digit(d) ? d - '0' : ascii_lower(d) - 'a' + 10);
                    if (value > 0x10FFFF)
                        return fail("\\u{} escape out of range");
                    ++m_i;
                    ++n;
                }
                if (n == 0 || peek() != '}')
                    return fail("invalid \\u{} escape");
                ++m_i;
            } else if (!hex_digits(4, value)) {
                return fail("invalid \\u escape");
            }
            if (value >= 0xD800 && value <= 0xDBFF && peek() == '\\' && peek(1) == 'u') {
                const std::size_t save = m_i;
                m_i += 2;
                char32_t low = 0;
                if (hex_digits(4, low) && low >= 0xDC00 && low <= 0xDFFF) {
                    value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
                    return true;
                }
                m_i = save;
            }
            if (value >= 0xD800 && value <= 0xDFFF)
                return fail("lone surrogate escapes cannot be matched in UTF-8");
            return true;
        }
        return false;
    }

    // Escapes that stand for one code point, shared by atoms and classes;
    // false with no error when the escape is of another kind.
    bool character_escape(char32_t& value, bool in_class)
    {
        const char32_t e = peek();
        switch (e) {
        case 'f':
            value = 0x0C;
            break;
        case 'n':
            value = 0x0A;
            break;
        case 'r':
            value = 0x0D;
            break;
        case 't':
            value = 0x09;
            break;
        case 'v':
            value = 0x0B;
            break;
        case 'c':
            if (!is_ascii_alpha(peek(1)))
                return fail("invalid \\c escape");
            value = peek(1) % 32;
            m_i += 2;
            return true;
        case '0':
            if (is_ascii_digit(peek(1)))
                return fail("octal escapes are not allowed");
            value = 0;
            break;
        case 'x':
        case 'u':
            ++m_i;
            return code_point_escape(e, value);
        case '-':
            if (!in_class)
                return fail("invalid escape \\-");
            value = '-';
            break;
        default:
            if (is_syntax_character(e) || (in_class && is_class_set_reserved_punctuator(e))) {
                value = e;
                break;
            }
            return false;
        }
        ++m_i;
        return true;
    }

    // \d \D \w \W \s \S \p{..} \P{..}, written as PCRE2 class contents
    // (negated ones as a whole class).
    bool class_escape(std::string& item, bool& negated)
    {
        const char32_t e = peek();
        negated = false;
        switch (e) {
        case 'd':
        case 'w':
            item = std::string("\\") + static_cast<char>(e);
            ++m_i;
            return true;
        case 'D':
        case 'W':
            item = std::string("\\") + static_cast<char>(ascii_lower(e));
            negated = true;
            ++m_i;
            return true;
        case 's':
        case 'S':
            item = std::string(JS_WHITESPACE);
            negated = e == 'S';
            ++m_i;
            return true;
        case 'p':
        case 'P': {
            ++m_i;
            if (peek() != '{')
                return fail("invalid property escape");
            ++m_i;
            std::string body;
            while (!at_end() && peek() != '}') {
                const char32_t c = peek();
                if (!is_ascii_alphanumeric(c) && c != '_' && c != '=')
                    return fail("invalid property escape");
                body.push_back(static_cast<char>(c));
                ++m_i;
            }
            if (at_end() || body.empty())
                return fail("invalid property escape");
            ++m_i;
            const auto eq = body.find('=');
            if (eq != std::string::npos) {
                const std::string key = body.substr(0, eq), value = body.substr(eq + 1);
                if (key == "General_Category" || key == "gc")
                    body = value;
                else if (key == "Script" || key == "sc")
                    body = "sc:" + value;
                else if (key == "Script_Extensions" || key == "scx")
                    body = "scx:" + value;
                else
                    return fail("unknown property " + key);
            }
            item = "\\p{" + body + "}";
            negated = e == 'P';
            return true;
        }
        default:
            return false;
        }
    }

    bool atom_escape()
    {
        ++m_i; // the backslash
        if (at_end())
            return fail("\\ at end of pattern");
        const char32_t e = peek();
        if (is_ascii_digit(e) && e != '0') {
            std::size_t n = 0;
            parse_number(n);
            if (n > m_group_count)
                return fail("reference to a group that does not exist");
            m_out += "(?:\\g{" + std::to_string(n) + "})";
            return true;
        }
        if (e == 'k') {
            ++m_i;
            if (peek() != '<')
                return fail("invalid named reference");
            ++m_i;
            std::string name;
            if (!group_name(name))
                return false;
            m_out += "\\k<" + name + ">";
            return true;
        }
        std::string item;
        bool negated = false;
        if (class_escape(item, negated)) {
            m_out += (negated ? "[^" : "[") + item + "]";
            return true;
        }
        if (!m_error.empty())
            return false;
        char32_t value = 0;
        if (character_escape(value, false)) {
            m_out += hex_escape(value);
            return true;
        }
        if (!m_error.empty())
            return false;
        return fail("invalid escape \\" + utf8_encode(m_s.substr(m_i, 1)));
    }

    // A class of the v flag. Operands are written as PCRE2 expressions that
    // match exactly one code point; unions, intersections and differences of
    // them become alternations and lookaheads.
    bool character_class()
    {
        std::string expression;
        if (!class_set(expression))
            return false;
        m_out += expression;
        return true;
    }

    bool class_set(std::string& out)
    {
        if (++m_depth > MAX_DEPTH)
            return fail("classes nested too deeply");
        struct Leave {
            std::size_t& depth;
            ~Leave() { --depth; }
        } leave { m_depth };
        ++m_i; // '['
        bool negated = false;
        if (peek() == '^') {
            negated = true;
            ++m_i;
        }
        std::vector<std::string> operands;
        std::string simple; // contents of one plain PCRE2 class for the simple members
        enum class Op { None, Union, Intersection, Subtraction } op = Op::None;
        bool first = true;
        for (;;) {
            if (at_end())
                return fail("unterminated character class");
            if (peek() == ']') {
                ++m_i;
                break;
            }
            if (!first) {
                Op here = Op::Union;
                if (peek() == '&' && peek(1) == '&')
                    here = Op::Intersection;
                else if (peek() == '-' && peek(1) == '-')
                    here = Op::Subtraction;
                if (op == Op::None)
                    op = here;
                else if (here != op && !(op == Op::Union && here == Op::Union))
                    return fail("mixed set operations need brackets");
                if (here != Op::Union) {
                    m_i += 2;
                    if (peek() == '&' && here == Op::Intersection)
                        return fail("invalid set operation");
                }
            }
            first = false;
            std::string operand;
            char32_t single = 0;
            bool is_single = false;
            if (!class_operand(operand, single, is_single))
                return false;
            // A range a-z, only within a union.
            if (is_single && peek() == '-' && peek(1) != '-' && peek(1) != ']') {
                if (op != Op::None && op != Op::Union)
                    return fail("range within a set operation");
                ++m_i;
                std::string upper_operand;
                char32_t upper = 0;
                bool upper_single = false;
                if (!class_operand(upper_operand, upper, upper_single))
                    return false;
                if (!upper_single)
                    return fail("invalid class range");
                if (upper < single)
                    return fail("class range out of order");
                op = op == Op::None ? Op::Union : op;
                if (op == Op::Union) {
                    simple += hex_escape(single) + "-" + hex_escape(upper);
                    continue;
                }
            }
            if (is_single && (op == Op::None || op == Op::Union)) {
                simple += hex_escape(single);
                continue;
            }
            if (op == Op::None || op == Op::Union) {
                if (operand.size() > 2 && operand.front() == '[' && operand.back() == ']' && operand[1] != '^'
                    && operand.find('[', 1) == std::string::npos) {
                    simple += operand.substr(1, operand.size() - 2);
                    continue;
                }
            }
            operands.push_back(operand);
        }
        if (op == Op::None || op == Op::Union) {
            if (!simple.empty())
                operands.insert(operands.begin(), "[" + simple + "]");
            std::string joined;
            if (operands.empty())
                joined = "[]";
            else if (operands.size() == 1)
                joined = operands[0];
            else {
                joined = "(?:";
                for (std::size_t k = 0; k < operands.size(); ++k)
                    joined += (k ? "|" : "") + operands[k];
                joined += ")";
            }
            out = negated ? "(?:(?!" + joined + ")(?s:.))" : joined;
            return true;
        }
        if (!simple.empty())
            operands.insert(operands.begin(), "[" + simple + "]");
        // A && B && C: C, preceded by lookaheads for the others; A -- B -- C:
        // A, preceded by negative lookaheads.
        std::string expr = "(?:";
        if (op == Op::Intersection) {
            for (std::size_t k = 1; k < operands.size(); ++k)
                expr += "(?=" + operands[k] + ")";
        } else {
            for (std::size_t k = 1; k < operands.size(); ++k)
                expr += "(?!" + operands[k] + ")";
        }
        expr += operands[0] + ")";
        out = negated ? "(?:(?!" + expr + ")(?s:.))" : expr;
        return true;
    }

    bool class_operand(std::string& operand, char32_t& single, bool& is_single)
    {
        is_single = false;
        const char32_t c = peek();
        if (c == '[')
            return class_set(operand);
        if (c == '\\') {
            ++m_i;
            if (at_end())
                return fail("\\ at end of pattern");
            if (peek() == 'q')
                return fail("\\q{} string literals are not supported by the engine");
            bool negated = false;
            std::string item;
            if (class_escape(item, negated)) {
                operand = (negated ? "[^" : "[") + item + "]";
                return true;
            }
            if (!m_error.empty())
                return false;
            if (peek() == 'b') {
                ++m_i;
                single = 0x08;
                is_single = true;
                operand = bracketed(hex_escape(single));
                return true;
            }
            if (character_escape(single, true)) {
                is_single = true;
                operand = bracketed(hex_escape(single));
                return true;
            }
            if (!m_error.empty())
                return false;
            return fail("invalid escape \\" + utf8_encode(m_s.substr(m_i, 1)) + " in class");
        }
        if (is_class_set_syntax_character(c))
            return fail("'" + utf8_encode(m_s.substr(m_i, 1)) + "' must be escaped in a class");
        if (is_class_set_reserved_double_punctuator(c) && peek(1) == c)
            return fail("reserved double punctuator in class");
        single = c;
        is_single = true;
        ++m_i;
        operand = bracketed(hex_escape(single));
        return true;
    }

    std::u32string_view m_s;
    std::size_t m_i { 0 };
    std::size_t m_group_count { 0 };
    std::vector<std::string> m_names;
    std::size_t m_depth { 0 };
    std::size_t m_alternatives { 0 }; // '|' seen in the innermost group
    std::size_t m_alternative_terms { 0 }; // terms of the last alternative
    std::size_t m_star_at { std::string::npos }; // a '*' that ends the last term
    std::string m_out;
    std::string m_error;
};

} // namespace

Result<std::string> translate_ecmascript_regex(std::string_view source)
{
    const std::u32string cps = utf8_decode(source);
    return Translator(cps).run();
}

} // namespace orv::regex
