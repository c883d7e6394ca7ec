#include "base/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace orv {

namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

// Length of the well-formed sequence that starts at `at`, or 0 when it is
// ill-formed; `maximal_prefix` then holds how many bytes form the longest
// prefix that could still have begun a valid sequence (at least 1).
std::size_t sequence_length(std::string_view bytes, std::size_t at, std::size_t& maximal_prefix)
{
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    std::uint8_t lead = byte(at);
    maximal_prefix = 1;
    if (lead < 0x80)
        return 1;

    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }

    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= bytes.size())
            return 0;
        std::uint8_t next = byte(at + i);
        std::uint8_t lo = i == 1 ? low : 0x80;
        std::uint8_t hi = i == 1 ? high : 0xBF;
        if (next < lo || next > hi)
            return 0;
        maximal_prefix = i + 1;
    }
    return length;
}

} // namespace

bool is_valid_utf8(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t prefix = 0;
        std::size_t length = sequence_length(bytes, at, prefix);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes)
{
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() + 8);
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t prefix = 0;
        std::size_t length = sequence_length(bytes, at, prefix);
        if (length == 0) {
            text += REPLACEMENT_CHARACTER;
            at += prefix;
        } else {
            text.append(bytes.substr(at, length));
            at += length;
        }
    }
    return text;
}

} // namespace orv
