#include "framework/url/percent_encoding.hpp"

#include "base/ascii.hpp"
#include "base/utf8.hpp"

#include <array>

namespace orv::url::detail {

namespace {

using AsciiTable = std::array<bool, 128>;

constexpr AsciiTable make_table(EncodeSet set)
{
    AsciiTable t {};
    for (int c = 0; c < 0x20; ++c)
        t[c] = true;
    t[0x7F] = true;
    auto add = [&t](std::string_view chars) {
        for (char c : chars)
            t[static_cast<unsigned char>(c)] = true;
    };
    const int level = static_cast<int>(set);
    if (set == EncodeSet::Fragment) {
        add(" \"<>`");
        return t;
    }
    if (level >= static_cast<int>(EncodeSet::Query))
        add(" \"#<>");
    if (set == EncodeSet::SpecialQuery) {
        add("'");
        return t;
    }
    if (level >= static_cast<int>(EncodeSet::Path))
        add("?^`{}");
    if (level >= static_cast<int>(EncodeSet::Userinfo))
        add("/:;=@[\\]|");
    if (level >= static_cast<int>(EncodeSet::Component))
        add("$%&+,");
    return t;
}

constexpr std::array<AsciiTable, 7> TABLES = {
    make_table(EncodeSet::C0Control),
    make_table(EncodeSet::Fragment),
    make_table(EncodeSet::Query),
    make_table(EncodeSet::SpecialQuery),
    make_table(EncodeSet::Path),
    make_table(EncodeSet::Userinfo),
    make_table(EncodeSet::Component),
};

constexpr char HEX[] = "0123456789ABCDEF";

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool in_encode_set(char32_t c, EncodeSet set)
{
    return c > 0x7E || TABLES[static_cast<std::size_t>(set)][c];
}

void percent_encode_append(std::string& out, char32_t c, EncodeSet set)
{
    if (!in_encode_set(c, set)) {
        out.push_back(static_cast<char>(c));
        return;
    }
    std::string bytes;
    utf8_append(bytes, c);
    for (unsigned char b : bytes) {
        out.push_back('%');
        out.push_back(HEX[b >> 4]);
        out.push_back(HEX[b & 0xF]);
    }
}

std::string percent_encode(std::u32string_view input, EncodeSet set)
{
    std::string out;
    out.reserve(input.size());
    for (char32_t c : input)
        percent_encode_append(out, c, set);
    return out;
}

std::string percent_decode(std::string_view input)
{
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] == '%' && i + 2 < input.size()) {
            const int hi = hex_value(input[i + 1]);
            const int lo = hex_value(input[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(input[i]);
    }
    return out;
}

} // namespace orv::url::detail
