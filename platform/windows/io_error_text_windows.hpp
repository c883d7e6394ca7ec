#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace orv::platform::windows_detail {

// What FormatMessageW gave for an error code: its text, or the lookup's own
// error code when it gave none.
struct FormatMessageFailed {
    std::uint32_t lookup_error;
};
using SystemMessage = std::variant<std::wstring, FormatMessageFailed>;

// The system's message for `code` in the default language, as FormatMessageW
// gives it.
[[nodiscard]] SystemMessage system_message(std::uint32_t code);

// "{message} (os error {code})": the message without its trailing white
// space and line breaks, or one of the two fallback texts when the lookup
// failed or its text is not valid UTF-16.
[[nodiscard]] std::string os_error_text(int code, const SystemMessage& message);

} // namespace orv::platform::windows_detail
