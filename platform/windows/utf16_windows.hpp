#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv::platform::windows_detail {

enum class Utf16Errors {
    // Nothing is given when the text holds an unpaired surrogate.
    Refuse,
    // Each unpaired surrogate becomes U+FFFD.
    Replace,
};

// UTF-16 as UTF-8. Done by hand rather than with WideCharToMultiByte, whose
// handling of unpaired surrogates has changed between Windows versions.
[[nodiscard]] std::optional<std::string> utf16_to_utf8(std::wstring_view text, Utf16Errors errors);

// UTF-8 as UTF-16; each ill-formed sequence becomes U+FFFD.
[[nodiscard]] std::wstring utf8_to_utf16(std::string_view text);

} // namespace orv::platform::windows_detail
