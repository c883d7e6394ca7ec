#include "framework/ipc/json_parse.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace orv::ipc {
namespace {

// Nesting beyond this goes to nlohmann's parser, which does not recurse.
constexpr int MAX_FAST_DEPTH = 256;

enum ByteClass : unsigned char { PLAIN, QUOTE, BACKSLASH, CONTROL, HIGH };

constexpr std::array<unsigned char, 256> byte_classes()
{
    std::array<unsigned char, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[c] = c < 0x20 ? CONTROL : c == '"' ? QUOTE : c == '\\' ? BACKSLASH : c >= 0x80 ? HIGH : PLAIN;
    return table;
}
constexpr auto BYTE_CLASS = byte_classes();

// One well-formed UTF-8 sequence starting at `at` (a byte >= 0x80): its
// length, or 0.
std::size_t utf8_sequence(std::string_view s, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(at);
    std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || at + length > s.size())
        return 0;
    unsigned char second = byte(at + 1);
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
    if (second < low || second > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// Whether any of the eight bytes needs a look: a quote, a backslash, a
// control character or a byte of a multi-byte sequence.
bool needs_look(std::uint64_t v)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    auto has_zero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    std::uint64_t below_space = (v - ones * 0x20) & ~v & highs;
    return (below_space | has_zero(v ^ (ones * '"')) | has_zero(v ^ (ones * '\\')) | (v & highs)) != 0;
}

// The length of the run of plain bytes at the start of `s`.
std::size_t plain_run(std::string_view s)
{
    const char* p = s.data();
    const char* end = p + s.size();
    while (end - p >= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        if (needs_look(v))
            break;
        p += 8;
    }
    while (p < end && BYTE_CLASS[static_cast<unsigned char>(*p)] == PLAIN)
        ++p;
    return static_cast<std::size_t>(p - s.data());
}

class FastParser {
public:
    explicit FastParser(std::string_view text)
        : m_text(text)
    {
    }

    std::optional<nlohmann::json> parse_document()
    {
        auto value = parse_value(0);
        skip_whitespace();
        if (!value || m_at != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    void skip_whitespace()
    {
        while (m_at < m_text.size()) {
            char c = m_text[m_at];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_at;
        }
    }

    std::optional<nlohmann::json> delegate(std::size_t begin, std::size_t end)
    {
        auto value = nlohmann::json::parse(m_text.substr(begin, end - begin), nullptr, false);
        if (value.is_discarded())
            return std::nullopt;
        return value;
    }

    std::optional<nlohmann::json> parse_value(int depth)
    {
        skip_whitespace();
        if (m_at >= m_text.size() || depth > MAX_FAST_DEPTH)
            return std::nullopt;
        switch (m_text[m_at]) {
        case '{':
            return parse_object(depth);
        case '[':
            return parse_array(depth);
        case '"': {
            auto text = parse_string();
            if (!text)
                return std::nullopt;
            return nlohmann::json(std::move(*text));
        }
        default:
            return parse_scalar();
        }
    }

    // true, false, null or a number: short tokens, left to nlohmann.
    std::optional<nlohmann::json> parse_scalar()
    {
        std::size_t begin = m_at;
        while (m_at < m_text.size()) {
            char c = m_text[m_at];
            bool token = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '+' || c == '.' || c == 'E';
            if (!token)
                break;
            ++m_at;
        }
        if (m_at == begin)
            return std::nullopt;
        return delegate(begin, m_at);
    }

    std::optional<std::string> parse_string()
    {
        std::size_t begin = ++m_at; // after the opening quote
        while (m_at < m_text.size()) {
            unsigned char c = static_cast<unsigned char>(m_text[m_at]);
            switch (BYTE_CLASS[c]) {
            case PLAIN:
                m_at += plain_run(m_text.substr(m_at));
                continue;
            case QUOTE: {
                std::string text(m_text.substr(begin, m_at - begin));
                ++m_at;
                return text;
            }
            case HIGH: {
                std::size_t length = utf8_sequence(m_text, m_at);
                if (length == 0)
                    return std::nullopt;
                m_at += length;
                continue;
            }
            case BACKSLASH:
                return parse_escaped_string(begin - 1);
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // A string with escapes: find its end, then let nlohmann decode it.
    std::optional<std::string> parse_escaped_string(std::size_t quote)
    {
        while (m_at < m_text.size()) {
            char c = m_text[m_at];
            if (c == '\\') {
                m_at += 2;
                continue;
            }
            ++m_at;
            if (c == '"') {
                auto value = delegate(quote, m_at);
                if (!value || !value->is_string())
                    return std::nullopt;
                return value->get<std::string>();
            }
        }
        return std::nullopt;
    }

    bool consume(char expected)
    {
        skip_whitespace();
        if (m_at < m_text.size() && m_text[m_at] == expected) {
            ++m_at;
            return true;
        }
        return false;
    }

    std::optional<nlohmann::json> parse_object(int depth)
    {
        ++m_at;
        nlohmann::json object = nlohmann::json::object();
        if (consume('}'))
            return object;
        do {
            skip_whitespace();
            if (m_at >= m_text.size() || m_text[m_at] != '"')
                return std::nullopt;
            auto key = parse_string();
            if (!key || !consume(':'))
                return std::nullopt;
            auto value = parse_value(depth + 1);
            if (!value)
                return std::nullopt;
            object[std::move(*key)] = std::move(*value); // a repeated key keeps its last value, as nlohmann does
        } while (consume(','));
        if (!consume('}'))
            return std::nullopt;
        return object;
    }

    std::optional<nlohmann::json> parse_array(int depth)
    {
        ++m_at;
        nlohmann::json array = nlohmann::json::array();
        if (consume(']'))
            return array;
        do {
            auto value = parse_value(depth + 1);
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
        } while (consume(','));
        if (!consume(']'))
            return std::nullopt;
        return array;
    }

    std::string_view m_text;
    std::size_t m_at { 0 };
};

} // namespace

nlohmann::json parse_json_body(std::string_view text)
{
    if (auto value = FastParser(text).parse_document())
        return std::move(*value);
    return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

} // namespace orv::ipc
