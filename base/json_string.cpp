#include "base/json_string.hpp"

#include "base/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace orv {

namespace {

bool is_plain_ascii(unsigned char c)
{
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// Whether any of the eight bytes is not plain ASCII: a quote, a backslash, a
// control character or a byte of a multi-byte sequence.
bool needs_look(std::uint64_t v)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    auto has_zero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    std::uint64_t below_space = (v - ones * 0x20) & ~v & highs;
    return (below_space | has_zero(v ^ (ones * '"')) | has_zero(v ^ (ones * '\\')) | (v & highs)) != 0;
}

} // namespace

std::size_t plain_ascii_run(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (end - p >= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        if (needs_look(v))
            break;
        p += 8;
    }
    while (p < end && is_plain_ascii(static_cast<unsigned char>(*p)))
        ++p;
    return static_cast<std::size_t>(p - text.data());
}

bool needs_no_json_escape(std::string_view text)
{
    std::size_t at = 0;
    while (true) {
        at += plain_ascii_run(text.substr(at));
        if (at == text.size())
            return true;
        if (static_cast<unsigned char>(text[at]) < 0x80)
            return false; // a quote, a backslash or a control character
        auto sequence = utf8_sequence_at(text, at);
        if (!sequence.well_formed)
            return false;
        at += sequence.length;
    }
}

bool is_plain_json_string(std::string_view json)
{
    return json.size() >= 2 && json.front() == '"' && json.back() == '"'
        && needs_no_json_escape(json.substr(1, json.size() - 2));
}

} // namespace orv
