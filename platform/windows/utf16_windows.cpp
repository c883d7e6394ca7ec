#include "platform/windows/utf16_windows.hpp"

#include "base/utf8.hpp"

namespace orv::platform::windows_detail {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

std::optional<std::string> utf16_to_utf8(std::wstring_view text, Utf16Errors errors)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = static_cast<char16_t>(text[i]);
        if (is_high_surrogate(unit) && i + 1 < text.size() && is_low_surrogate(static_cast<char16_t>(text[i + 1]))) {
            char32_t low = static_cast<char16_t>(text[++i]);
            utf8_append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
            if (errors == Utf16Errors::Refuse)
                return std::nullopt;
            utf8_append(out, REPLACEMENT);
        } else {
            utf8_append(out, unit);
        }
    }
    return out;
}

std::wstring utf8_to_utf16(std::string_view text)
{
    // Decoding makes each ill-formed sequence one U+FFFD.
    std::wstring out;
    out.reserve(text.size());
    for (char32_t c : utf8_decode(text)) {
        if (c < 0x10000) {
            out += static_cast<wchar_t>(c);
        } else {
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

} // namespace orv::platform::windows_detail
