#include "platform/io_error.hpp"

#include "base/utf8.hpp"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace orv::platform {

namespace {

// strerror_r comes in two forms: the XSI one returns a status and fills the
// buffer, the GNU one returns the message (which may not be the buffer).
[[maybe_unused]] const char* message_of(int status, const char* buffer)
{
    return status == 0 ? buffer : nullptr;
}

[[maybe_unused]] const char* message_of(const char* message, const char*)
{
    return message;
}

std::string system_message(int code)
{
    char buffer[256] = {};
    const char* message = message_of(strerror_r(code, buffer, sizeof buffer), buffer);
    std::string_view text = message ? std::string_view(message) : std::string_view("Unknown error");
    while (!text.empty() && std::strchr(" \t\r\n\f\v", text.back()) != nullptr)
        text.remove_suffix(1);
    // The message comes in the locale's encoding, which need not be UTF-8.
    return utf8_lossy(text);
}

} // namespace

IoError os_error(int code)
{
    bool not_found = code == ENOENT || code == ENOTDIR;
    return IoError { code, {}, not_found ? IoErrorKind::NotFound : IoErrorKind::Other };
}

IoError last_os_error()
{
    return os_error(errno);
}

std::string io_error_to_text(const IoError& error)
{
    if (!error.os_code)
        return error.message;
    return system_message(*error.os_code) + " (os error " + std::to_string(*error.os_code) + ")";
}

} // namespace orv::platform
