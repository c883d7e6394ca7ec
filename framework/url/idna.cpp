#include "framework/url/host.hpp"

#include "framework/url/punycode.hpp"
#include "base/ascii.hpp"
#include "base/utf8.hpp"

#include <idn2.h>

#include <memory>
#include <vector>

// Domain to ASCII with libidn2 doing the UTS #46 mapping and checks. libidn2
// is stricter than the URL Standard's options in two ways that are mended
// here: it always checks hyphen positions (CheckHyphens) and DNS lengths
// (VerifyDnsLength). Labels it refuses for those reasons alone are mapped in
// pieces that avoid the checks and encoded with our own Punycode. Its mapping
// table is also older than the one the URL Standard uses; the few differences
// known to matter are applied before libidn2 sees the text.

namespace orv::url::detail {

namespace {

bool is_ascii(std::string_view s)
{
    for (unsigned char c : s) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

bool is_ascii(std::u32string_view s)
{
    for (char32_t c : s) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

std::string ascii_lowercase(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return out;
}

bool starts_with_ace_prefix(std::string_view s)
{
    return s.size() >= 4 && (s[0] == 'x' || s[0] == 'X') && (s[1] == 'n' || s[1] == 'N') && s[2] == '-' && s[3] == '-';
}

bool is_full_stop(char32_t c) { return c == '.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61; }

// Right-to-left scripts: a label holding one needs the bidi rule checked on
// the whole label, which mapping in pieces would lose.
bool is_rtl_block(char32_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)
        || (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool is_length_or_hyphen_error(int rc)
{
    return rc == IDN2_2HYPHEN || rc == IDN2_HYPHEN_STARTEND || rc == IDN2_TOO_BIG_LABEL || rc == IDN2_TOO_BIG_DOMAIN;
}

struct Idn2Result {
    int rc;
    std::string output;
};

Idn2Result run_idn2(const std::string& input)
{
    char* raw = nullptr;
    const int rc = idn2_to_ascii_8z(input.c_str(), &raw, IDN2_NONTRANSITIONAL);
    std::unique_ptr<char, decltype(&idn2_free)> output(raw, &idn2_free);
    return { rc, rc == IDN2_OK && output ? ascii_lowercase(output.get()) : std::string() };
}

std::string failure_text(std::string_view domain, int rc)
{
    return "invalid domain \"" + std::string(domain) + "\": " + idn2_strerror(rc);
}

// The Unicode form of one ASCII label as libidn2 produced it.
std::optional<std::u32string> to_unicode_label(std::string_view ascii_label)
{
    if (!starts_with_ace_prefix(ascii_label))
        return utf8_decode(ascii_label);
    return punycode_decode(ascii_label.substr(4));
}

// Maps a label that libidn2 refuses only for hyphens or length: each piece
// is short and hyphen-free, and pieces are cut only between two ASCII code
// points, where normalisation cannot join them.
Result<std::string> map_label_in_pieces(std::u32string_view label)
{
    for (char32_t c : label) {
        if (is_rtl_block(c))
            return make_error("invalid domain label \"" + utf8_encode(label) + "\": hyphen or length rule with right-to-left text");
    }
    constexpr std::size_t piece_size = 16;
    std::u32string mapped;
    std::size_t start = 0;
    while (start < label.size()) {
        if (label[start] == '-') {
            mapped.push_back('-');
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < label.size() && label[end] != '-') {
            ++end;
            const bool ascii_boundary = end < label.size() && label[end] < 0x80 && label[end - 1] < 0x80
                && (end + 1 >= label.size() || label[end + 1] < 0x80);
            if (end - start >= piece_size && ascii_boundary)
                break;
        }
        const std::u32string_view piece = label.substr(start, end - start);
        if (is_ascii(piece)) {
            for (char32_t c : piece)
                mapped.push_back(ascii_lower(c));
        } else {
            const auto r = run_idn2(utf8_encode(piece));
            if (r.rc != IDN2_OK)
                return make_error(failure_text(utf8_encode(label), r.rc));
            auto unicode = to_unicode_label(r.output);
            if (!unicode || r.output.find('.') != std::string::npos)
                return make_error("invalid domain label \"" + utf8_encode(label) + "\"");
            mapped += *unicode;
        }
        start = end;
    }
    if (is_ascii(mapped))
        return utf8_encode(mapped);
    auto encoded = punycode_encode(mapped);
    if (!encoded)
        return make_error("domain label \"" + utf8_encode(label) + "\" cannot be encoded");
    return "xn--" + *encoded;
}

Result<std::string> map_label(std::u32string_view label)
{
    const auto r = run_idn2(utf8_encode(label));
    if (r.rc == IDN2_OK) {
        // A mapping that yields a full stop comes from a code point that
        // current UTS #46 tables disallow.
        if (r.output.find('.') != std::string::npos)
            return make_error("invalid domain label \"" + utf8_encode(label) + "\"");
        return r.output;
    }
    if (is_length_or_hyphen_error(r.rc))
        return map_label_in_pieces(label);
    return make_error(failure_text(utf8_encode(label), r.rc));
}

// An A-label inside a domain that also holds other text must decode to a
// label that maps to itself.
Result<void> check_ace_label(std::string_view label)
{
    const auto decoded = punycode_decode(label.substr(4));
    if (!decoded || decoded->empty() || is_ascii(*decoded))
        return make_error("invalid Punycode label \"" + std::string(label) + "\"");
    auto again = map_label(*decoded);
    if (!again || *again != ascii_lowercase(label))
        return make_error("invalid Punycode label \"" + std::string(label) + "\"");
    return {};
}

// Where current UTS #46 tables differ from libidn2's: U+1E9E maps to U+00DF
// (not "ss"), and U+180E and U+206A..U+206F are ignored (not disallowed).
std::string apply_newer_mappings(std::string_view domain)
{
    std::u32string cps = utf8_decode(domain);
    std::u32string out;
    out.reserve(cps.size());
    for (char32_t c : cps) {
        if (c == 0x1E9E)
            out.push_back(0xDF);
        else if (c != 0x180E && !(c >= 0x206A && c <= 0x206F))
            out.push_back(c);
    }
    return utf8_encode(out);
}

} // namespace

Result<std::string> domain_to_ascii(std::string_view domain)
{
    // An ASCII domain comes out ASCII-lowercased: UTS #46 maps ASCII to
    // itself, the URL Standard's options check neither hyphens nor lengths,
    // and A-labels of an all-ASCII domain pass as they are.
    if (is_ascii(domain)) {
        if (domain.empty())
            return make_error("empty host");
        return ascii_lowercase(domain);
    }
    if (domain.find('\0') != std::string_view::npos)
        return make_error("forbidden code point in host");
    const std::string input = apply_newer_mappings(domain);
    const auto whole = run_idn2(input);
    if (whole.rc == IDN2_OK) {
        if (whole.output.empty())
            return make_error("domain \"" + input + "\" maps to the empty string");
        return whole.output;
    }
    if (!is_length_or_hyphen_error(whole.rc))
        return make_error(failure_text(domain, whole.rc));

    const std::u32string cps = utf8_decode(input);
    std::string out;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < cps.size() && !is_full_stop(cps[end]))
            ++end;
        const std::u32string_view label(cps.data() + start, end - start);
        if (is_ascii(label)) {
            const std::string ascii = utf8_encode(label);
            if (starts_with_ace_prefix(ascii)) {
                auto ok = check_ace_label(ascii);
                if (!ok)
                    return make_error(ok.error());
            }
            out += ascii_lowercase(ascii);
        } else {
            auto mapped = map_label(label);
            if (!mapped)
                return make_error(mapped.error());
            out += *mapped;
        }
        if (end >= cps.size())
            break;
        out.push_back('.');
        start = end + 1;
    }
    return out;
}

} // namespace orv::url::detail
