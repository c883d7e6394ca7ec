#include "framework/url/host.hpp"

#include "framework/url/percent_encoding.hpp"
#include "base/ascii.hpp"
#include "base/utf8.hpp"

#include <optional>
#include <vector>

namespace orv::url::detail {

namespace {

bool is_forbidden_host_code_point(char32_t c)
{
    switch (c) {
    case 0x00:
    case 0x09:
    case 0x0A:
    case 0x0D:
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

bool is_forbidden_domain_code_point(char32_t c)
{
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// At most five parts matter to the IPv4 parser (four and a trailing empty
// one); more are counted but not kept.
struct DotParts {
    std::array<std::string_view, 5> parts;
    std::size_t count { 0 };
    std::string_view last;
};

DotParts split_dots(std::string_view s)
{
    DotParts out;
    std::size_t start = 0;
    for (;;) {
        const auto dot = s.find('.', start);
        const auto part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (out.count < out.parts.size())
            out.parts[out.count] = part;
        ++out.count;
        out.last = part;
        if (dot == std::string_view::npos)
            return out;
        start = dot + 1;
    }
}

// The IPv4 number parser; values beyond 32 bits saturate, which every caller
// treats as too large.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input)
{
    if (input.empty())
        return std::nullopt;
    unsigned radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    if (input.empty())
        return 0;
    std::uint64_t value = 0;
    constexpr std::uint64_t cap = 1ull << 40;
    for (char c : input) {
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (radix == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (radix == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        if (digit >= radix)
            return std::nullopt;
        value = value * radix + digit;
        if (value > cap)
            value = cap;
    }
    return value;
}

} // namespace

bool ends_in_number(std::string_view domain)
{
    std::string_view last = domain;
    if (!last.empty() && last.back() == '.')
        last.remove_suffix(1);
    else if (last.empty())
        return false;
    if (last.empty())
        return false;
    const auto dot = last.rfind('.');
    if (dot != std::string_view::npos)
        last = last.substr(dot + 1);
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos)
        return true;
    return parse_ipv4_number(last).has_value();
}

Result<std::uint32_t> parse_ipv4(std::string_view input)
{
    auto split = split_dots(input);
    if (split.last.empty() && split.count > 1)
        --split.count;
    if (split.count > 4)
        return make_error("IPv4 address with more than four parts: " + std::string(input));
    std::array<std::uint64_t, 4> numbers {};
    const std::size_t n = split.count;
    for (std::size_t i = 0; i < n; ++i) {
        auto number = parse_ipv4_number(split.parts[i]);
        if (!number)
            return make_error("invalid IPv4 address part \"" + std::string(split.parts[i]) + "\"");
        numbers[i] = *number;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (numbers[i] > 255)
            return make_error("IPv4 address part out of range: " + std::string(input));
    }
    const std::uint64_t limit = 1ull << (8 * (5 - n));
    if (numbers[n - 1] >= limit)
        return make_error("IPv4 address out of range: " + std::string(input));
    std::uint64_t ipv4 = numbers[n - 1];
    for (std::size_t i = 0; i + 1 < n; ++i)
        ipv4 += numbers[i] << (8 * (3 - i));
    return static_cast<std::uint32_t>(ipv4);
}

Result<std::array<std::uint16_t, 8>> parse_ipv6(std::u32string_view input)
{
    std::array<std::uint16_t, 8> address {};
    int piece_index = 0;
    int compress = -1;
    std::size_t p = 0;
    const auto at = [&](std::size_t i) -> char32_t { return i < input.size() ? input[i] : 0xFFFFFFFF; };
    constexpr char32_t eof = 0xFFFFFFFF;
    const auto fail = [&](const char* why) {
        return make_error(std::string("invalid IPv6 address (") + why + "): [" + utf8_encode(input) + "]");
    };
    if (at(p) == ':') {
        if (at(p + 1) != ':')
            return fail("starts with a single ':'");
        p += 2;
        ++piece_index;
        compress = piece_index;
    }
    while (at(p) != eof) {
        if (piece_index == 8)
            return fail("too many pieces");
        if (at(p) == ':') {
            if (compress != -1)
                return fail("more than one '::'");
            ++p;
            ++piece_index;
            compress = piece_index;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && is_ascii_hex_digit(at(p))) {
            const char32_t c = at(p);
            value = value * 16 + (is_ascii_digit(c) ? c - '0' : ascii_lower(c) - 'a' + 10);
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0)
                return fail("empty IPv4 part");
            p -= static_cast<std::size_t>(length);
            if (piece_index > 6)
                return fail("no room for an IPv4 part");
            int numbers_seen = 0;
            while (at(p) != eof) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4)
                        ++p;
                    else
                        return fail("bad IPv4 part");
                }
                if (!is_ascii_digit(at(p)))
                    return fail("bad IPv4 part");
                while (is_ascii_digit(at(p))) {
                    const int number = static_cast<int>(at(p) - '0');
                    if (ipv4_piece == -1)
                        ipv4_piece = number;
                    else if (ipv4_piece == 0)
                        return fail("leading zero in IPv4 part");
                    else
                        ipv4_piece = ipv4_piece * 10 + number;
                    if (ipv4_piece > 255)
                        return fail("IPv4 part out of range");
                    ++p;
                }
                address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4)
                    ++piece_index;
            }
            if (numbers_seen != 4)
                return fail("IPv4 part too short");
            break;
        } else if (at(p) == ':') {
            ++p;
            if (at(p) == eof)
                return fail("ends with ':'");
        } else if (at(p) != eof) {
            return fail("unexpected code point");
        }
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress != -1) {
        int swaps = piece_index - compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return fail("too few pieces");
    }
    return address;
}

std::string serialise_ipv4(std::uint32_t address)
{
    char buf[16];
    char* p = buf;
    for (int i = 3; i >= 0; --i) {
        const unsigned v = (address >> (8 * i)) & 0xFF;
        if (v >= 100)
            *p++ = static_cast<char>('0' + v / 100);
        if (v >= 10)
            *p++ = static_cast<char>('0' + v / 10 % 10);
        *p++ = static_cast<char>('0' + v % 10);
        if (i != 0)
            *p++ = '.';
    }
    return std::string(buf, p);
}

std::string serialise_ipv6(const std::array<std::uint16_t, 8>& address)
{
    // The first longest run of two or more zero pieces is compressed.
    int compress = -1, best = 1;
    for (int i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && address[j] == 0)
            ++j;
        if (j - i > best) {
            best = j - i;
            compress = i;
        }
        i = j;
    }
    std::string out = "[";
    static constexpr char hex[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        if (i == compress) {
            out += (i == 0) ? "::" : ":";
            i += best - 1;
            continue;
        }
        const unsigned v = address[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned d = (v >> shift) & 0xF;
            if (d != 0 || started || shift == 0) {
                out.push_back(hex[d]);
                started = true;
            }
        }
        if (i != 7)
            out.push_back(':');
    }
    out.push_back(']');
    return out;
}

Result<ParsedHost> parse_host(std::u32string_view input, bool opaque)
{
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']' || input.size() < 2)
            return make_error("IPv6 address without its closing ']': " + utf8_encode(input));
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address)
            return make_error(address.error());
        return ParsedHost { HostKind::Ipv6, serialise_ipv6(*address) };
    }
    if (opaque) {
        for (char32_t c : input) {
            if (is_forbidden_host_code_point(c))
                return make_error("forbidden code point in host \"" + utf8_encode(input) + "\"");
        }
        return ParsedHost { HostKind::Opaque, percent_encode(input, EncodeSet::C0Control) };
    }
    if (input.empty())
        return make_error("empty host");
    std::string domain;
    bool plain_ascii = true;
    for (char32_t c : input) {
        if (c >= 0x80 || c == '%') {
            plain_ascii = false;
            break;
        }
    }
    if (plain_ascii) {
        domain.reserve(input.size());
        for (char32_t c : input)
            domain.push_back(static_cast<char>(c));
    } else {
        // UTF-8 decode without BOM: invalid sequences become U+FFFD, which
        // the domain-to-ASCII step refuses.
        domain = utf8_encode(utf8_decode(percent_decode(utf8_encode(input))));
    }
    auto ascii = domain_to_ascii(domain);
    if (!ascii)
        return make_error(ascii.error());
    for (char c : *ascii) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c)))
            return make_error("forbidden code point in host \"" + *ascii + "\"");
    }
    if (ends_in_number(*ascii)) {
        auto v4 = parse_ipv4(*ascii);
        if (!v4)
            return make_error(v4.error());
        return ParsedHost { HostKind::Ipv4, serialise_ipv4(*v4) };
    }
    return ParsedHost { HostKind::Domain, std::move(*ascii) };
}

} // namespace orv::url::detail
