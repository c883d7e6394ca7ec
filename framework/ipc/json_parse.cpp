#include "framework/ipc/json_parse.hpp"

#include "base/json_string.hpp"
#include "base/utf8.hpp"

#include <array>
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
                m_at += plain_ascii_run(m_text.substr(m_at));
                continue;
            case QUOTE: {
                std::string text(m_text.substr(begin, m_at - begin));
                ++m_at;
                return text;
            }
            case HIGH: {
                auto sequence = utf8_sequence_at(m_text, m_at);
                if (!sequence.well_formed)
                    return std::nullopt;
                m_at += sequence.length;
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
