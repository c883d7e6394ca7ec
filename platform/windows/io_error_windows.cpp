#include "platform/io_error.hpp"

#include "platform/windows/io_error_text_windows.hpp"
#include "platform/windows/utf16_windows.hpp"

#include <windows.h>

namespace orv::platform {

namespace windows_detail {

namespace {

bool is_trailing_space(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

std::string message_part(int code, const SystemMessage& message)
{
    if (auto* failed = std::get_if<FormatMessageFailed>(&message))
        return "OS Error " + std::to_string(code) + " (FormatMessageW() returned error "
            + std::to_string(failed->lookup_error) + ")";
    std::wstring_view text = std::get<std::wstring>(message);
    while (!text.empty() && is_trailing_space(text.back()))
        text.remove_suffix(1);
    if (auto utf8 = utf16_to_utf8(text, Utf16Errors::Refuse))
        return std::move(*utf8);
    return "OS Error " + std::to_string(code) + " (FormatMessageW() returned invalid UTF-16)";
}

} // namespace

SystemMessage system_message(std::uint32_t code)
{
    // Large enough for every message of the system table.
    wchar_t buffer[2048];
    DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    if (length == 0)
        return FormatMessageFailed { static_cast<std::uint32_t>(::GetLastError()) };
    return std::wstring(buffer, length);
}

std::string os_error_text(int code, const SystemMessage& message)
{
    return message_part(code, message) + " (os error " + std::to_string(code) + ")";
}

} // namespace windows_detail

IoError os_error(int code)
{
    bool not_found = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    return IoError { code, {}, not_found ? IoErrorKind::NotFound : IoErrorKind::Other };
}

IoError last_os_error()
{
    return os_error(static_cast<int>(::GetLastError()));
}

std::string io_error_to_text(const IoError& error)
{
    if (!error.os_code)
        return error.message;
    int code = *error.os_code;
    return windows_detail::os_error_text(code, windows_detail::system_message(static_cast<std::uint32_t>(code)));
}

} // namespace orv::platform
