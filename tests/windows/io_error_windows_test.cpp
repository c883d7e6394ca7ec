#include "platform/io_error.hpp"
#include "platform/windows/io_error_text_windows.hpp"

#include "tests/windows/running_under_wine.hpp"

#include <gtest/gtest.h>

#include <windows.h>

namespace orv::platform {
namespace {

using windows_detail::FormatMessageFailed;
using windows_detail::os_error_text;

TEST(IoErrorWindows, MessageLosesItsTrailingSpaceAndGainsTheCode)
{
    struct Case {
        std::wstring message;
        std::string text;
    };
    const Case cases[] = {
        { L"Access denied.\r\n", "Access denied. (os error 5)" },
        { L"Access is denied. \t\r\n \r\n", "Access is denied. (os error 5)" },
        { L"Two\r\nlines\r\n", "Two\r\nlines (os error 5)" },
        { L"  leading kept", "  leading kept (os error 5)" },
        { L"Caf\u00E9\r\n", "Caf\xC3\xA9 (os error 5)" },
        { L"\r\n", " (os error 5)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(os_error_text(5, c.message), c.text);
}

TEST(IoErrorWindows, FallbackTexts)
{
    EXPECT_EQ(os_error_text(999999, FormatMessageFailed { 317 }),
        "OS Error 999999 (FormatMessageW() returned error 317) (os error 999999)");
    std::wstring unpaired = std::wstring(L"bad ") + wchar_t(0xD800) + L"\r\n";
    EXPECT_EQ(os_error_text(5, unpaired), "OS Error 5 (FormatMessageW() returned invalid UTF-16) (os error 5)");
}

TEST(IoErrorWindows, TheSystemsOwnMessages)
{
    const char* access_denied = testing::running_under_wine() ? "Access denied. (os error 5)" : "Access is denied. (os error 5)";
    EXPECT_EQ(io_error_to_text(os_error(ERROR_ACCESS_DENIED)), access_denied);
    // No message for this code: the lookup fails with ERROR_MR_MID_NOT_FOUND.
    EXPECT_EQ(io_error_to_text(os_error(999999)), "OS Error 999999 (FormatMessageW() returned error 317) (os error 999999)");
    EXPECT_EQ(io_error_to_text(io_error_with_message("no code here")), "no code here");
}

TEST(IoErrorWindows, MissingFilesAndFoldersAreNotFound)
{
    EXPECT_EQ(os_error(ERROR_FILE_NOT_FOUND).kind, IoErrorKind::NotFound);
    EXPECT_EQ(os_error(ERROR_PATH_NOT_FOUND).kind, IoErrorKind::NotFound);
    EXPECT_EQ(os_error(ERROR_ACCESS_DENIED).kind, IoErrorKind::Other);
    ::SetLastError(ERROR_PATH_NOT_FOUND);
    IoError last = last_os_error();
    EXPECT_EQ(last.os_code, std::optional<int>(ERROR_PATH_NOT_FOUND));
}

} // namespace
} // namespace orv::platform
