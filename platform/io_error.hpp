#pragma once

#include <expected>
#include <optional>
#include <string>

namespace orv::platform {

enum class IoErrorKind {
    // The path or one of its folders does not exist (ENOENT and ENOTDIR on
    // Linux; ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND on Windows).
    NotFound,
    // The path names something other than a regular file or a folder (a
    // FIFO, a device, a socket), which is never read.
    NotAFile,
    // The file holds more bytes than the reader's limit; none were kept.
    TooLarge,
    Other,
};

// A failed file-system operation: an operating-system error code (errno on
// Linux, GetLastError() on Windows), or a message of our own when the
// failure has no such code.
struct IoError {
    std::optional<int> os_code;
    std::string message;
    IoErrorKind kind { IoErrorKind::Other };
};

template <class T>
using IoResult = std::expected<T, IoError>;

using IoFailure = std::unexpected<IoError>;

// Classifies an operating-system error code.
[[nodiscard]] IoError os_error(int code);

// The calling thread's last error (errno on Linux, GetLastError() on Windows).
[[nodiscard]] IoError last_os_error();

[[nodiscard]] inline IoError io_error_with_message(std::string message)
{
    return IoError { std::nullopt, std::move(message), IoErrorKind::Other };
}

// "{message} (os error {code})" with the system's message for the code, its
// trailing white space removed, always valid UTF-8; the error's own message
// when it has no code.
[[nodiscard]] std::string io_error_to_text(const IoError& error);

} // namespace orv::platform
