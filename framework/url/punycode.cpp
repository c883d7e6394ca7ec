#include "framework/url/punycode.hpp"

#include <cstdint>

namespace orv::url::detail {

namespace {

constexpr std::uint32_t BASE = 36, TMIN = 1, TMAX = 26, SKEW = 38, DAMP = 700, INITIAL_BIAS = 72, INITIAL_N = 128;

std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first)
{
    delta = first ? delta / DAMP : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((BASE - TMIN) * TMAX) / 2) {
        delta /= BASE - TMIN;
        k += BASE;
    }
    return k + (BASE - TMIN + 1) * delta / (delta + SKEW);
}

char encode_digit(std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); }

std::optional<std::uint32_t> decode_digit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint32_t>(c - '0' + 26);
    if (c >= 'a' && c <= 'z')
        return static_cast<std::uint32_t>(c - 'a');
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::uint32_t>(c - 'A');
    return std::nullopt;
}

} // namespace

std::optional<std::string> punycode_encode(std::u32string_view input)
{
    std::string out;
    for (char32_t c : input) {
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
    }
    const std::uint32_t basic = static_cast<std::uint32_t>(out.size());
    std::uint32_t handled = basic;
    if (basic > 0)
        out.push_back('-');
    std::uint32_t n = INITIAL_N, delta = 0, bias = INITIAL_BIAS;
    while (handled < input.size()) {
        std::uint32_t m = 0xFFFFFFFF;
        for (char32_t c : input) {
            if (c >= n && c < m)
                m = c;
        }
        const std::uint64_t grow = static_cast<std::uint64_t>(m - n) * (handled + 1);
        if (grow > 0xFFFFFFFFull - delta)
            return std::nullopt;
        delta += static_cast<std::uint32_t>(grow);
        n = m;
        for (char32_t c : input) {
            if (c < n && ++delta == 0)
                return std::nullopt;
            if (c == n) {
                std::uint32_t q = delta;
                for (std::uint32_t k = BASE;; k += BASE) {
                    const std::uint32_t t = k <= bias ? TMIN : (k >= bias + TMAX ? TMAX : k - bias);
                    if (q < t)
                        break;
                    out.push_back(encode_digit(t + (q - t) % (BASE - t)));
                    q = (q - t) / (BASE - t);
                }
                out.push_back(encode_digit(q));
                bias = adapt(delta, handled + 1, handled == basic);
                delta = 0;
                ++handled;
            }
        }
        ++delta;
        ++n;
    }
    return out;
}

std::optional<std::u32string> punycode_decode(std::string_view input)
{
    std::u32string out;
    const auto delimiter = input.rfind('-');
    std::size_t in = 0;
    if (delimiter != std::string_view::npos) {
        for (std::size_t i = 0; i < delimiter; ++i) {
            if (static_cast<unsigned char>(input[i]) >= 0x80)
                return std::nullopt;
            out.push_back(static_cast<unsigned char>(input[i]));
        }
        in = delimiter + 1;
    }
    std::uint32_t n = INITIAL_N, i = 0, bias = INITIAL_BIAS;
    while (in < input.size()) {
        const std::uint32_t old_i = i;
        std::uint32_t w = 1;
        for (std::uint32_t k = BASE;; k += BASE) {
            if (in >= input.size())
                return std::nullopt;
            const auto digit = decode_digit(input[in++]);
            if (!digit)
                return std::nullopt;
            if (*digit > (0xFFFFFFFFu - i) / w)
                return std::nullopt;
            i += *digit * w;
            const std::uint32_t t = k <= bias ? TMIN : (k >= bias + TMAX ? TMAX : k - bias);
            if (*digit < t)
                break;
            if (w > 0xFFFFFFFFu / (BASE - t))
                return std::nullopt;
            w *= BASE - t;
        }
        const auto length = static_cast<std::uint32_t>(out.size() + 1);
        bias = adapt(i - old_i, length, old_i == 0);
        if (i / length > 0x10FFFFu - n)
            return std::nullopt;
        n += i / length;
        i %= length;
        if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
            return std::nullopt;
        out.insert(out.begin() + i, static_cast<char32_t>(n));
        ++i;
    }
    return out;
}

} // namespace orv::url::detail
